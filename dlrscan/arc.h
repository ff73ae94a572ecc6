// The member headers of .ARC archives.
//
// An archive is a run of entries, each a 0x1A mark, a type byte and, for
// types other than 0, a header and the packed data:
//
//   type 0      end of the archive (nothing follows the two bytes)
//   type 1      old stored member: name[13] packed u32 date u16 time u16
//               crc u16, no original size (it is the packed size)
//   types 2-19  member: as type 1, then original size u32 (29 bytes in all)
//   types 20-30 entries of later archivers that are no members (notes,
//               a folder's contents, labels): passed over with their data
//
// The name is "NAME.EXT" in 13 bytes, zero-terminated when it is shorter;
// it is split as DOS splits a name (first dot, extension at most 3
// characters, a path before a backslash dropped). Dates and times are in
// the FAT format; numbers little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

enum class ArcEnd {
  Complete,    // read to its end mark
  Damaged,     // the members before the damage are listed
  NotArchive,  // the file does not begin as an archive
};

struct ArcListing {
  ArcEnd end = ArcEnd::NotArchive;
  /// The members in archive order, at most the room given.
  std::vector<ArcMember> members;
  /// Members read, kept or not.
  uint64_t count = 0;
  /// Entries of types 20 to 30 passed over.
  uint64_t passed = 0;
  /// What is wrong with a damaged archive ("the archive ends without its
  /// end mark").
  std::string damage;
};

/// Reads the member headers of the file. A file whose first bytes are no
/// archive header is NotArchive, unless `named` (its extension is ARC):
/// then it is a damaged archive with no members.
ArcListing readarc(ImageBytes& file, bool named, uint64_t room);

/// Reads the file as an archive when it is one (`ext` ARC, or by its
/// header) and adds its members to the disk after file `arcfile`; a
/// damaged archive's members up to the damage, with a note that names it
/// by `path`, and a note of the entries that are no members. A disk that
/// lists no members only counts them, in membersLeftOut, without a note.
/// Returns why the disk cannot be read on (too many records), else empty.
std::string addmembers(DiskContents& disk, ImageBytes& file, const std::string& path, std::string_view ext,
                       uint32_t arcfile);

}  // namespace dlr
