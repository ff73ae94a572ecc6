// The catalogue that a command line names (DLRSCAN's and DLRFIND's -c),
// and what stands under that name before it is read.
#pragma once

#include <optional>
#include <string>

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
  Present,  // a file, device or pipe, to be opened
  Missing,  // nothing of that name
  Unusable, // a folder, a drive that does not exist, a path that cannot be searched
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

}  // namespace dlr
