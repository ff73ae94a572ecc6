// New disks into the catalogue in core: after the disks already there, or,
// for a disk catalogued again, in its old place with the texts the user
// gave it carried over. Every number in the catalogue stays valid.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "dlrscan/contents.h"

namespace dlr {

/// The disk record of a scanned disk: the volume name padded to 11
/// characters (a line feed in it as "_"), its sizes (past 4 GB: 4294967295), its file count (.ARC
/// members not counted) and subdirectory count, the date it was indexed,
/// bootable "Y" or "N".
DiskRecord diskrecordof(const DiskContents& c, std::string_view volume, uint16_t dateIndexed);

/// The texts of disk d that a new scan of it keeps, matched to the new
/// scan's records.
struct CarriedTexts {
  /// Disk comment records as they were, then the subdirectory comment
  /// records whose subdirectory the new scan has, their parents the new
  /// scan's subdirectory numbers.
  std::vector<FileEntry> comments;
  /// Comment and category of the new scan's file k (a number in the
  /// DiskContents) from the old record of the same path, name and
  /// extension (an .ARC member's: the same .ARC file and member name).
  std::map<uint32_t, FileEntry> texts;
  /// Subdirectory comments and file texts that found no place.
  uint32_t dropped = 0;
};

/// What of disk d's comments and categories goes over to the new scan.
CarriedTexts carrytexts(const Catalogue& cat, uint16_t d, const DiskContents& c);

/// Puts the scanned disk into the catalogue as disk d: when d is below
/// numDisks in place of disk d, whose records go, the new subdirectories
/// and files (carried comment records first) standing where its first ones
/// stood; else after every disk, with d = numDisks, where the records
/// already there stay as they are and the new disk costs only its own. The
/// other records are renumbered; a reference to a record that went becomes
/// 0xFFFF, and one that pointed past the table points as far past it as
/// before. The tables grow as the records need, by half again at least
/// but never past `most`; the caller has checked that the catalogue keeps
/// within those limits and that every record of the disk is kept.
void placedisk(Catalogue& cat, uint16_t d, const DiskRecord& record, const DiskContents& c,
               const CarriedTexts& carried, const LoadLimits& most);

/// The records of each disk and of the catalogue, for the limit check of
/// a run: the catalogue's counts at first, then what each new disk makes
/// of them, whether it was placed or only counted.
struct Tally {
  explicit Tally(const Catalogue& cat);
  /// The first disk of that name (compared as 11-character blank-padded
  /// texts).
  std::optional<size_t> find(std::string_view volume) const;
  /// Disk d (past the end: a new disk) now has these records.
  void set(size_t d, std::string_view volume, uint64_t subdirs, uint64_t files);

  struct Disk {
    std::string name;  // padded
    uint64_t subdirs = 0, files = 0;
  };
  std::vector<Disk> disks;
  uint64_t numSubdirs = 0, numFiles = 0;

 private:
  /// The first disk of each name, so that a disk is looked for in a step,
  /// not in one a disk.
  void enter(size_t d);
  std::unordered_map<std::string, size_t> first;
};

}  // namespace dlr
