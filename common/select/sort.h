// Sorting the selection list: the signed key list and its dialogue, the
// file and disk comparisons, and the quicksort every report uses. The order
// in which qsort leaves entries that compare equal is part of what the
// reports print, so it follows one fixed procedure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/select/rangesort.h"

namespace dlr {

constexpr int MaxSortKeys = 11;

/// Sort key numbers; SortOnCheckDisk is set by the backup check only.
enum SortKey : uint16_t {
  SortNone = 0,
  SortName = 1,
  SortExt = 2,
  SortDisk = 3,
  SortSubdir = 4,
  SortSize = 5,
  SortDate = 6,
  SortCategory = 7,
  SortComment = 8,
  SortArcName = 9,
  SortArcExt = 10,
  SortOnCheckDisk = 11,
};

/// The key list in force: numSortKeys pairs of key and sign (+1
/// ascending, -1 descending).
struct SortKeys {
  std::array<uint16_t, MaxSortKeys> sortKeys{};
  std::array<int16_t, MaxSortKeys> sortSigns{};
  uint16_t numSortKeys = 0;
  /// The disk under check for backups, which key 11 puts first.
  uint16_t backupCheckDisk = 0;
};

/// Sorts in place by `compare(a, b)` (negative, zero or positive as entry
/// a sorts before, with or after entry b): quicksort down to ranges of
/// fewer than 7 entries, then one insertion pass over the whole array.
/// Never allocates; its stack of pending ranges has 20 slots ("qsort
/// failure" when all are in use). A template, so that the comparison of a
/// large sort is called directly, not through a function object.
template <class Compare>
void qsort(Console& con, std::span<uint16_t> a, Compare compare) {
  rangesort(
      a.size(), [&](size_t i, size_t j) { return compare(a[i], a[j]); },
      [&](size_t i, size_t j) { std::swap(a[i], a[j]); },
      [&] { showmessage(con, "qsort failure", 0); });
}

/// Compares files a and b by the key list.
int cmpfiles(const Catalogue& cat, const SortKeys& keys, uint16_t a, uint16_t b);

/// 1 when file c differs from the previous file p (0xFFFF: none) on the
/// key list, 0 when they are equal, p is none or the first key is 0.
int keychanged(const Catalogue& cat, const SortKeys& keys, uint16_t p, uint16_t c);

/// Compares disks a and b for the volume list: sort option 0 by name, 1
/// by free space (largest first), 2 by date indexed (latest first), the
/// last two by name when equal.
int cmpdisks(const Catalogue& cat, uint16_t volumeSortOption, uint16_t a, uint16_t b);

/// With preset 0 asks for the key list, which replaces the stored one
/// once the whole answer is accepted; then sorts cat.workList unless the
/// first key is 0. Returns 0 when sorted or left unsorted, 1 when the
/// dialogue was cancelled or refused (told to the user, silently for ESC).
int sortfiles(Console& con, Catalogue& cat, SortKeys& keys, int preset);

}  // namespace dlr
