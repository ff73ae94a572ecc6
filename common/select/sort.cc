/*
 * Orders the selected files by up to MaxSortKeys signed keys and defines the order of disks.
 * sortfiles turns the typed numbers into SortKeys, or takes those it is given, and sorts the file
 * numbers in the work list with cmpfiles; the catalogue entries themselves do not move. keychanged
 * applies the same comparison to two entries, so it agrees with the order that the sort produced.
 * cmpdisks is independent of the keys and follows its own option number.
 */
#include "common/select/sort.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/select/fileselect.h"

namespace dlr {

namespace {

// Passed to keychanged when there is no earlier entry to compare with; it must not be used as an
// index.
constexpr uint16_t NoFile = 0xFFFF;

// Reduces a result of any size to -1, 0 or 1, so that cmpfiles can multiply it by a key's sign
// without overflow.
int sign(int v) { return (v > 0) - (v < 0); }

char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte comparison of two texts, as unsigned characters.
int comparebytes(std::string_view a, std::string_view b, bool foldCase) {
  // string_view compares char as unsigned and puts a shorter prefix first, so both branches follow
  // the same rule apart from case.
  if (!foldCase) return sign(a.compare(b));
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(upcase(a[i]));
    unsigned char y = static_cast<unsigned char>(upcase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When the common part is equal the shorter text goes first: AB before ABC.
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Compares instead of subtracting, because an unsigned 64-bit difference would wrap and not fit an
// int.
int compareorder(uint64_t a, uint64_t b) { return (a > b) - (a < b); }

// Entries without the text first; otherwise without regard to case.
int compareoptional(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Two missing texts are equal, so the next key decides. A missing text goes before an empty one.
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  return comparebytes(*a, *b, true);
}

}  // namespace

// The first key that finds a difference decides, and its sign turns the result round; 0 means that
// all keys tie. With the answer 3,-5 files go by disk name, and those on equally named disks by
// size with the largest first.
int cmpfiles(const Catalogue& cat, const SortKeys& keys, uint16_t a, uint16_t b) {
  const FileEntry& fa = cat.files[a];
  const FileEntry& fb = cat.files[b];
  // The entries that stand for them, found only for the keys that need
  // them: a sort by name compares many times and needs neither.
  auto homes = [&] { return std::pair(homeof(cat, a), homeof(cat, b)); };
  // Counts the .ARC name and extension keys that tied. The value 3 records that the parent test
  // was made, so a later name or extension key does not repeat it.
  int arcEqual = 0;
  for (int i = 0; i < keys.numSortKeys && i < MaxSortKeys; ++i) {
    int s = keys.sortSigns[i];
    int r = 0;
    switch (keys.sortKeys[i]) {
      case SortName:
      case SortExt:
        // After equal .ARC names and extensions an .ARC file goes right
        // before its own members, whatever the sign.
        if (arcEqual == 2) {
          arcEqual = 3;
          bool memberA = isarcmember(cat, a), memberB = isarcmember(cat, b);
          // Equal .ARC names do not prove a common parent, as two disks may hold archives of the
          // same name, so the member's own .ARC file number is compared.
          if (memberB && !memberA && arcfileof(cat, b) == a) return -1;
          if (memberA && !memberB && arcfileof(cat, a) == b) return 1;
        }
        r = keys.sortKeys[i] == SortName ? compareorder(fa.block.nameorder(), fb.block.nameorder())
                                         : compareorder(fa.block.extorder(), fb.block.extorder());
        break;
      case SortDisk: {
        auto [ha, hb] = homes();
        r = comparebytes(volumeview(cat, filedisk(cat, ha)), volumeview(cat, filedisk(cat, hb)),
                         false);
        break;
      }
      case SortSubdir:
        r = comparebytes(subdirpathof(cat, a), subdirpathof(cat, b), false);
        break;
      case SortSize:
        r = fa.size() < fb.size() ? -1 : fa.size() > fb.size() ? 1 : 0;
        break;
      case SortDate:
        // The time counts only between equal dates.
        r = fa.date() != fb.date() ? (fa.date() < fb.date() ? -1 : 1)
                                   : (fa.time() < fb.time()   ? -1
                                      : fa.time() > fb.time() ? 1
                                                              : 0);
        break;
      case SortCategory:
        r = compareoptional(fa.category, fb.category);
        break;
      case SortComment:
        r = compareoptional(fa.comment, fb.comment);
        break;
      case SortArcName:
      case SortArcExt: {
        auto [ha, hb] = homes();
        const FileBlock& homeA = cat.files[ha].block;
        const FileBlock& homeB = cat.files[hb].block;
        r = keys.sortKeys[i] == SortArcName ? compareorder(homeA.nameorder(), homeB.nameorder())
                                            : compareorder(homeA.extorder(), homeB.extorder());
        if (r == 0) ++arcEqual;
        break;
      }
      // Entries whose home is on the check disk go first whatever the sign. Two of them compare
      // equal at once, while two that are both elsewhere go on to the next key.
      case SortOnCheckDisk: {
        auto [ha, hb] = homes();
        bool onA = filedisk(cat, ha) == keys.backupCheckDisk;
        bool onB = filedisk(cat, hb) == keys.backupCheckDisk;
        if (onA) return onB ? 0 : -1;
        if (onB) return 1;
        break;
      }
      default:
        break;
    }
    if (r != 0) return s * r;
  }
  return 0;
}

// A difference in any key counts, not only in the first. Without an earlier entry or without a
// sort there is no change to report.
int keychanged(const Catalogue& cat, const SortKeys& keys, uint16_t p, uint16_t c) {
  if (p == NoFile || keys.sortKeys[0] == SortNone) return 0;
  return cmpfiles(cat, keys, p, c) != 0 ? 1 : 0;
}

int cmpdisks(const Catalogue& cat, uint16_t volumeSortOption, uint16_t a, uint16_t b) {
  int byName = comparebytes(volumeview(cat, a), volumeview(cat, b), false);
  // A number past the table has no DiskEntry to read, so only the names can decide.
  if (a >= cat.numDisks || b >= cat.numDisks) return byName;
  const DiskEntry& da = cat.disks[a];
  const DiskEntry& db = cat.disks[b];
  // Option 1 puts the most free space first and option 2 the latest index date, both falling back
  // to the name; an unknown option treats all disks as equal.
  switch (volumeSortOption) {
    case 0:
      return byName;
    case 1:
      if (da.freeBytes() != db.freeBytes()) return da.freeBytes() > db.freeBytes() ? -1 : 1;
      return byName;
    case 2:
      if (da.dateIndexed() != db.dateIndexed()) return sign(db.dateIndexed() - da.dateIndexed());
      return byName;
    default:
      return 0;
  }
}

int sortfiles(Console& con, Catalogue& cat, SortKeys& keys, int preset) {
  if (!preset) {
    std::vector<int32_t> values;
    int refused = askoptionlist(con,
                                "\nAvailable sorting options (change sign for decreasing order):\n"
                                "   1 - filename        6 - date and time\n"
                                "   2 - extension       7 - category\n"
                                "   3 - disk name       8 - comment\n"
                                "   4 - subdirectory    9 - .ARC file name\n"
                                "   5 - size           10 - .ARC file extension\n"
                                "Enter list of options separated by commas, RETURN for unsorted, ",
                                ":\n", 79, MaxSortKeys, "Too many sort keys",
                                "Error, bad sort option %s", values);
    if (refused) return 1;
    // An answer of separators only gets here; plain RETURN gives one 0 and leaves the list
    // unsorted.
    if (values.empty()) {
      complainwhat(con);
      return 1;
    }
    // Filled as a copy so that a refusal midway leaves the caller's keys as they were: in 1,99 the
    // 1 is accepted before 99 is refused.
    SortKeys typed = keys;
    for (size_t i = 0; i < values.size(); ++i) {
      // Widened before negating, since the lowest 32-bit value has no positive counterpart. For -5
      // the key is 5 and the sign -1.
      int64_t key = values[i] < 0 ? -int64_t{values[i]} : values[i];
      if (key > SortArcExt) {
        showoptionerror(con, "Illegal sort option %d", values[i]);
        return 1;
      }
      typed.sortKeys[i] = static_cast<uint16_t>(key);
      typed.sortSigns[i] = values[i] < 0 ? -1 : 1;
    }
    typed.numSortKeys = static_cast<uint16_t>(values.size());
    keys = typed;
  }
  // No first key means unsorted: the work list keeps its order and the call still succeeds.
  if (keys.sortKeys[0] == SortNone) return 0;
  outtext(con, "Sorting...", 1);
  placecursor(con);
  // The span is cut to the vector's size, so a larger workCount cannot lead past its end.
  qsort(con,
        std::span<uint16_t>(cat.workList.data(),
                            std::min<size_t>(cat.workCount, cat.workList.size())),
        [&](uint16_t a, uint16_t b) { return cmpfiles(cat, keys, a, b); });
  newline(con, 1);
  return 0;
}

}  // namespace dlr
