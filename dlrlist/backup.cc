#include "dlrlist/backup.h"

#include <algorithm>
#include <optional>

#include "common/catalogue/records.h"

namespace dlr {

namespace {

/// Bytes getname may return, one less than this; a volume name has 11.
constexpr int DiskNameSize = 12;

}  // namespace

int askbackupdisk(Console& con, const Catalogue& cat, SortKeys& keys) {
  outtext(con, "Enter name (no wildcards) of disk to check for backups: ", 1);
  std::optional<std::string> answer = getname(con, DiskNameSize, 1);
  if (!answer) return 1;
  std::string name = padvolumename(*answer);
  for (uint16_t d = 0; d < cat.numDisks && d < cat.disks.size(); ++d) {
    if (cat.disks[d].name == name) {
      keys.backupCheckDisk = d;
      return 0;
    }
  }
  showmessage(con, "Disk not found in database", 0);
  return 1;
}

int sortforbackups(Console& con, Catalogue& cat, SortKeys& keys) {
  constexpr uint16_t order[] = {SortName, SortExt, SortOnCheckDisk, SortDate};
  constexpr int16_t signs[] = {1, 1, 1, -1};
  std::copy(std::begin(order), std::end(order), keys.sortKeys.begin());
  std::copy(std::begin(signs), std::end(signs), keys.sortSigns.begin());
  keys.numSortKeys = std::size(order);
  int result = sortfiles(con, cat, keys, 1);
  keys.sortKeys[0] = SortNone;
  return result;
}

bool needsbackup(const Catalogue& cat, const SortKeys& keys, size_t i) {
  size_t count = std::min<size_t>(cat.workCount, cat.workList.size());
  if (i >= count || cat.workList[i] >= cat.numFiles) return false;
  uint16_t f = cat.workList[i];
  const FileEntry& e = cat.files[f];
  if (filedisk(cat, f) != keys.backupCheckDisk || e.isCommentEntry()) return false;
  std::string name = e.name(), ext = e.ext();
  for (size_t j = i + 1; j < count; ++j) {
    uint16_t g = cat.workList[j];
    if (g >= cat.numFiles) return true;
    const FileEntry& copy = cat.files[g];
    // The sort keeps a name and extension together, so the first entry of
    // another name ends the search as the first other-disk entry of
    // another name would.
    if (copy.name() != name || copy.ext() != ext) return true;
    if (filedisk(cat, g) != keys.backupCheckDisk) return copy.date() < e.date();
  }
  return true;
}

std::string backupheading(const Catalogue& cat, uint16_t d) {
  return "        Files on " + volumename(cat, d) + " without current backups";
}

}  // namespace dlr
