// The sources file beside a catalogue (DISKLORE.DIR: DISKLORE.SRC), which
// says where each disk came from; the catalogue itself has no field for
// it. Written here and read here, by every program that uses it.
//
// Text in lines that end in LF (a CR before it is dropped). The first line
// is "DISKLORE sources 1"; each other line is one disk, its fields
// separated by tabs:
//
//    1 disk       the disk's number in the catalogue when the line was
//                 written (0 is the first disk)
//    2 volume     the volume name as stored in the catalogue, blanks kept
//    3 indexed    the date indexed, YYYY-MM-DD from the fields of the FAT
//                 date (1980 + years, month, day; 00 where they are 0)
//    4 total      total bytes, as in the catalogue
//    5 free       free bytes
//    6 files      the file count
//    7 kind       what the disk was read from: "image" (a disk image
//                 file, or a member of an archive), "device" (a block
//                 device), "folder", "archive" (an archive of plain files
//                 read as a folder)
//    8 path       the source's absolute host path
//    9 member     the member of an archive that held the image; empty
//                 when there is none
//   10 partition  the partition of a hard disk image that was read; 0 for
//                 an image without a partition table
//   11 size       the source file's size in bytes; "-" for a folder or a
//                 device, which are told by their digest alone
//   12 modified   the source file's modification time in seconds since
//                 1970-01-01 UTC, with nine digits of nanoseconds
//                 ("1766657472.123456789"); "-" as for size
//   13 digest     SHA-256, 64 lower-case hexadecimal digits, of the file
//                 system's structure as it was read: the boot sector, the
//                 FAT and the directories of an image (not its files),
//                 the names, kinds, sizes and times a folder's listings gave
//
// Fields past the thirteenth are ignored, for a later version's additions.
// Fields 2, 8 and 9 are bytes, escaped so that every byte comes back: "\\"
// for a backslash, "\t", "\n" and "\r", "\xHH" (two hexadecimal digits)
// for any other byte that is neither printable ASCII nor part of a UTF-8
// character; everything else stands as it is.
//
// Fields 1 to 6 tie a line to its disk: the line of a disk is the one with
// its number whose identity (2 to 6) is the disk's; when no such line is
// there (the disks were renumbered by a program that keeps no sources),
// the one line whose identity is the disk's and no other disk's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/records.h"
#include "common/platform/host.h"

namespace dlr {

constexpr std::string_view SourcesHeader = "DISKLORE sources 1";
constexpr std::string_view SourcesExtension = ".SRC";

/// What of a disk record ties a sources line to it.
struct DiskIdentity {
  std::string volume;  // as stored
  uint16_t dateIndexed = 0;
  uint32_t totalBytes = 0, freeBytes = 0;
  uint16_t fileCount = 0;

  bool operator==(const DiskIdentity&) const = default;
};

DiskIdentity identityof(const DiskRecord& d);
/// Of a volume name as stored and the DiskBlockSize bytes of a disk block.
DiskIdentity identityof(std::string_view volume, const uint8_t* block);

enum class SourceKind { Image, Device, Folder, Archive };

/// The word of a kind in the file ("image"), and the kind of a word.
std::string_view kindword(SourceKind k);
std::optional<SourceKind> kindofword(std::string_view word);

/// A modification time as the file system keeps it.
struct SourceTime {
  int64_t seconds = 0;  // since 1970-01-01 UTC
  uint32_t nanoseconds = 0;

  bool operator==(const SourceTime&) const = default;
};

/// One line: a disk and where it came from.
struct DiskSource {
  uint16_t disk = 0;
  DiskIdentity identity;
  SourceKind kind = SourceKind::Image;
  std::string path;
  std::string member;  // empty: none
  unsigned partition = 0;
  /// Of an image file (or the archive that holds it); none for a folder
  /// or a device.
  std::optional<uint64_t> size;
  std::optional<SourceTime> modified;
  std::string digest;  // 64 hexadecimal digits
};

/// The line of a disk, without its LF.
std::string sourceline(const DiskSource& s);
/// A line read back; none, with *why set, for a damaged one.
std::optional<DiskSource> parsesourceline(std::string_view line, std::string* why);

/// A field's bytes escaped as the file has them, and back (none for a
/// broken escape).
std::string escapefield(std::string_view bytes);
std::optional<std::string> unescapefield(std::string_view text);

/// What a sources file held.
struct SourcesFile {
  std::vector<DiskSource> lines;
  /// The lines that could not be read: line number (1 is the header) and
  /// why.
  struct Damage {
    size_t line;
    std::string why;
  };
  std::vector<Damage> damaged;
};

/// Reads a whole sources file. An empty text, or why it is no sources file
/// this version reads (another first line, a read error); damaged lines
/// are left out and listed, the others read.
std::string readsources(Stream& in, SourcesFile& out);
/// The header and a line for each source; false when a write failed.
bool writesources(const std::vector<DiskSource>& sources, Stream& out);

/// The source of each disk (by number), from the lines by the rule above,
/// its `disk` the disk's number now; none for a disk without one. Lines
/// that fit no disk are left out.
std::vector<std::optional<DiskSource>> matchsources(const std::vector<DiskIdentity>& disks,
                                                    const std::vector<DiskSource>& lines);

/// A catalogue's sources file as a program finds it.
struct CatalogueSources {
  enum class State {
    None,        // there is none (the catalogue was made without sources)
    Read,        // read; `file` holds its lines, damaged ones listed
    Unreadable,  // it is there but cannot be read: `why`
  };
  State state = State::None;
  /// Its name (empty for a catalogue named .SRC, which has none).
  std::string name;
  std::string why;
  SourcesFile file;
};

/// True when the catalogue `name` has a sources file (of any kind).
bool hassources(Files& files, const std::string& name);

/// Looks for the sources file of the catalogue `name` and reads it.
CatalogueSources readcataloguesources(Files& files, const std::string& name);

/// The identities of the catalogue's disks, in order, for matchsources.
template <typename Disks>
std::vector<DiskIdentity> identitiesof(const Disks& disks, size_t count) {
  std::vector<DiskIdentity> ids;
  ids.reserve(count);
  for (size_t d = 0; d < count; ++d) ids.push_back(identityof(disks[d]));
  return ids;
}

/// The name of the sources file of the catalogue `name` (of the file a
/// symbolic link names, as for its backup): the name with its last
/// extension replaced by ".SRC", or ".SRC" added to a name without one.
/// None for a catalogue whose own extension is ".SRC".
std::optional<std::string> sourcesname(Files& files, const std::string& name);

}  // namespace dlr
