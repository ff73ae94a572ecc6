// The member headers of .ARC archives (their layout: arclayout.h). A
// member's name is split as DOS splits a name (first dot, extension at
// most 3 characters, a path before a backslash dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/disks/contents.h"
#include "common/platform/media.h"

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
std::string addmembers(DiskContents& disk, ImageBytes& file, const std::string& path,
                       std::string_view ext, uint32_t arcfile);

}  // namespace dlr
