// The catalogue in core of DLRLIST and DLRNOTES: fixed-capacity tables of
// disks, subdirectories and files allocated once for the configured limits,
// the selection list, and the accessors the reports and selections use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/records.h"
#include "common/console/console.h"
#include "common/platform/host.h"
#include "common/platform/tablememory.h"

namespace dlr {

/// One catalogued disk, kept as its record: the volume name as stored and
/// the 15-byte block, so that a save writes both back unchanged.
struct DiskEntry : DiskRecord {
  uint32_t totalBytes() const { return block.totalBytes(); }
  uint32_t freeBytes() const { return block.freeBytes(); }
  uint16_t fileCount() const { return block.fileCount(); }
  uint16_t subdirCount() const { return block.subdirCount(); }
  uint16_t dateIndexed() const { return block.dateIndexed(); }
  char bootable() const { return block.bootable(); }
};

/// One subdirectory: its disk and its path. Entry 0 is the root of every
/// disk.
struct SubdirEntry : SubdirRecord {};

/// One file, .ARC member or comment entry. The 25-byte block is kept as
/// read, bytes after the name and extension terminators included; a
/// comment or category that is present but empty differs from none.
struct FileEntry : FileRecord {
  std::string name() const { return block.name(); }
  std::string ext() const { return block.ext(); }
  uint16_t date() const { return block.date(); }
  uint16_t time() const { return block.time(); }
  uint32_t size() const { return block.size(); }
  /// The whole disk word, ArcMemberFlag included.
  uint16_t disk() const { return block.disk(); }
  uint16_t parent() const { return block.parent(); }
  /// Empty name, not a member: the texts belong to disk `disk` (parent 0)
  /// or to subdirectory `parent`.
  bool isCommentEntry() const { return block.isCommentRecord(); }
};

/// The catalogue's tables, on the memory of tablememory.h.
using DiskTable = std::vector<DiskEntry, TableAllocator<DiskEntry>>;
using SubdirTable = std::vector<SubdirEntry, TableAllocator<SubdirEntry>>;
using FileTable = std::vector<FileEntry, TableAllocator<FileEntry>>;

/// The one catalogue of a program run. The tables are sized once by
/// allocatecatalogue and never grow; entries beyond the counts hold no
/// texts.
struct Catalogue {
  DiskTable disks;
  SubdirTable subdirs;
  FileTable files;
  /// The selection list of file numbers (capacity maxFiles), filled by the
  /// selections and sorts.
  std::vector<uint16_t> workList;
  uint16_t workCount = 0;

  uint16_t numDisks = 0;
  uint16_t numSubdirs = 0;
  uint16_t numFiles = 0;

  /// The database file in use; none until the first load or save, or a
  /// name from the command line.
  std::optional<std::string> fileName;
  /// Changes not yet in a file (DLRNOTES after an import).
  bool unsaved = false;
  /// A load or save succeeded, so fileName names the data in core.
  bool loaded = false;
  bool allocated = false;

  // Work fields of unpackfiledate and unpackdate.
  uint16_t workDay = 0, workMonth = 0, workYear = 0;
  uint16_t workHours = 0, workMinutes = 0, workSeconds = 0;

  /// The limits the tables were allocated for.
  uint16_t maxDisks() const { return static_cast<uint16_t>(disks.size()); }
  uint16_t maxSubdirs() const { return static_cast<uint16_t>(subdirs.size()); }
  uint16_t maxFiles() const { return static_cast<uint16_t>(files.size()); }
};

/// The memory the tables for these limits take (with the selection list).
uint64_t cataloguetablebytes(uint16_t maxDisks, uint16_t maxSubdirs, uint16_t maxFiles);

/// Allocates the zero-filled tables for the limits and creates subdirectory
/// 0 "Root" on disk 0. Returns 1, or 0 with no table held when the tables
/// would need more than the memory the host has available. The subdirectory
/// table always has room for the root, even for a limit of 0.
int allocatecatalogue(Catalogue& cat, Host& host, uint16_t maxDisks, uint16_t maxSubdirs,
                      uint16_t maxFiles);

/// Releases the texts under the counts and leaves the empty catalogue:
/// subdirectory 0 "Root" on disk 0, no disks, no files. Without tables
/// only the counts are cleared.
void emptycatalogue(Catalogue& cat);

/// freecatalogue, then drops the tables (allocated is false afterwards).
void releasecatalogue(Console& con, Catalogue& cat);

/// Releases every path, comment and category and sets the three counts to
/// 0; the tables stay. Announces itself when the catalogue has disks, and
/// ends with a line end.
void freecatalogue(Console& con, Catalogue& cat);

/// Writes the whole catalogue as a database file: header (version
/// DatabaseVersion), then every disk, subdirectory and file under the
/// counts, in table order. False at the first failed write.
bool writecatalogue(const Catalogue& cat, Stream& out);

// The accessors are inline: the sorts, selections and reports call them
// for every entry.

/// The disk number of file n (its disk word without ArcMemberFlag).
inline uint16_t filedisk(const Catalogue& cat, uint16_t n) {
  return cat.files[n].disk() & DiskNumberMask;
}
/// True when file n is a member of an .ARC file.
inline bool isarcmember(const Catalogue& cat, uint16_t n) {
  return (cat.files[n].disk() & ArcMemberFlag) != 0;
}
/// The file number of the .ARC file that holds member n.
inline uint16_t arcfileof(const Catalogue& cat, uint16_t n) { return cat.files[n].parent(); }
/// The subdirectory of file n; for a member, that of its .ARC file. A
/// member whose .ARC file number lies outside the file table counts as in
/// the root.
inline uint16_t filesubdir(const Catalogue& cat, uint16_t n) {
  if (!isarcmember(cat, n)) return cat.files[n].parent();
  uint16_t arc = arcfileof(cat, n);
  return arc < cat.numFiles ? cat.files[arc].parent() : 0;
}

/// The entry that stands for file n in sorts and listings: n itself, or for
/// an .ARC member its .ARC file (the member itself when that number lies
/// outside the file table).
inline uint16_t homeof(const Catalogue& cat, uint16_t n) {
  if (!isarcmember(cat, n)) return n;
  uint16_t arc = arcfileof(cat, n);
  return arc < cat.numFiles ? arc : n;
}
/// The path of the subdirectory of file n (filesubdir); empty when that
/// number lies outside the subdirectory table.
inline std::string_view subdirpathof(const Catalogue& cat, uint16_t n) {
  uint16_t s = filesubdir(cat, n);
  return s < cat.numSubdirs ? std::string_view(cat.subdirs[s].path) : std::string_view();
}

/// What a disk number outside the disk table shows as its volume name.
constexpr std::string_view UnknownVolume = "???????????";

/// The stored volume name of disk d, or eleven question marks when d lies
/// outside the disk table.
std::string volumename(const Catalogue& cat, uint16_t d);
/// volumename as a view into the disk table.
inline std::string_view volumeview(const Catalogue& cat, uint16_t d) {
  return d < cat.numDisks ? std::string_view(cat.disks[d].name) : UnknownVolume;
}

/// A FAT date and time (date: bits 0-4 day, 5-8 month, 9-15 years since
/// 1980; time: bits 0-4 seconds halved, 5-10 minutes, 11-15 hours) as
/// their numbers, the year in full (1980 to 2107). Nothing is checked: a
/// damaged date may give day 0, month 15 or second 62.
DateTime unpackdatetime(uint16_t date, uint16_t time);
/// Sets workDay, workMonth and the two-digit workYear from a FAT date.
void unpackdate(Catalogue& cat, uint16_t date);
/// Sets the six work fields from the date and time of file n.
void unpackfiledate(Catalogue& cat, uint16_t n);

}  // namespace dlr
