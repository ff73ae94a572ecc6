// DLRFIND --extract: the files found copied out of the sources their disks
// were catalogued from, into DIR/VOLUME/PATH/NAME.EXT.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/platform/extractfolder.h"
#include "common/platform/host.h"
#include "dlrfind/emit.h"

namespace dlr {

/// Where a file goes below the extract folder: the folders (its volume,
/// then its folder's path, part by part) and its name, each a host name.
struct ExtractPlace {
  std::vector<std::string> folders;
  std::string name;
};

/// A DOS name (code page 437 bytes) as one host name: its characters in
/// UTF-8, a "/" as "_", the blanks and a line feed at its end dropped; an
/// empty name, "." and ".." get a "_" before them, so that no name leaves
/// the folder it is made in.
std::string hostname(std::string_view dosname);

/// The place of file f (an ordinary file or an .ARC file) of the catalogue.
ExtractPlace extractplace(const Catalogue& cat, uint16_t f);

/// What an extraction did.
struct ExtractTally {
  uint64_t extracted = 0;
  /// Files found that were not extracted (each told).
  uint64_t missed = 0;
};

/// Copies every file found (for an .ARC member its .ARC file, once) out of
/// the source of its disk (the catalogue's `sources`) into `folder`, read
/// with the readers DLRSCAN read it with, each file's bytes checked
/// against its recorded size, its DOS date and time its modification time.
/// A disk without a source, a source that is gone, and one whose size,
/// time or structure changed since it was catalogued (unless `force`) are
/// told, their files not extracted; so is each file that cannot be: a name
/// taken in the folder (never written over), a file no longer on the disk
/// or of another size (unless `force`), one whose bytes cannot all be
/// read. `tell` gets each message.
ExtractTally extractfound(Media& media, const std::vector<FoundEntries>& found,
                          ExtractFolder& folder, const std::string& shownDir, bool force,
                          const std::function<void(std::string_view)>& tell);

}  // namespace dlr
