// The catalogue that a command line names (DLRSCAN's and DLRFIND's -c),
// what stands under that name before it is read, and its read.
#pragma once

#include <optional>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/platform/host.h"

namespace dlr {

/// The name of the catalogue to use: a name that exists as given is taken
/// as it is (a device or a pipe such as /dev/stdin too, no ".DIR" added);
/// a folder stands for the catalogue in it, as if the name ended in a
/// separator (DISKLORE.DIR, or the name and extension DLRIDIR gives); any
/// other name, and no name, is completed part by part from DLRIDIR and
/// DISKLORE.DIR.
std::string cataloguename(CommandHost& host, const std::optional<std::string>& given);

/// What a catalogue's name holds.
enum class CatalogueFile {
  Present,   // a file, device or pipe, to be opened
  Missing,   // nothing of that name
  Unusable,  // a folder, a drive that does not exist, a path that cannot be searched
};

struct CatalogueLookup {
  CatalogueFile state = CatalogueFile::Missing;
  /// Why the name is Unusable: "is a folder", "no such drive", or the
  /// host's reason ("Permission denied").
  std::string why;
};

/// Looks at what the name holds, without opening it.
CatalogueLookup lookupcatalogue(CommandHost& host, const std::string& name);

/// Why a Present catalogue could not be opened for reading: the host's
/// reason ("Permission denied"), or "cannot be read" when it gives none.
std::string openfailure(CommandHost& host, const std::string& name);

/// How the read of a catalogue a command line names ended.
enum class NamedLoadEnd {
  Read,      // the whole catalogue is in core
  Missing,   // nothing has the name: there was nothing to read
  Unusable,  // the name holds nothing to read; `why` is the lookup's reason
  Unopened,  // the file could not be opened; `why` is openfailure's reason
  Failed,    // the read failed; `load` holds how and the messages that say why
};

struct NamedLoad {
  NamedLoadEnd end = NamedLoadEnd::Missing;
  std::string why;
  LoadResult load;
  /// After a Read: the file was closed without an error.
  bool closed = true;
};

/// Reads the catalogue `name`, which holds what `found` says, into `cat`
/// by readsizedcatalogue within the limits. The caller tells the user
/// what went wrong, in its own words.
NamedLoad readnamedcatalogue(CommandHost& host, const std::string& name,
                             const CatalogueLookup& found, Catalogue& cat,
                             const LoadLimits& limits);

}  // namespace dlr
