/*
 * Manages the life of the catalogue's tables: sizing them for given limits, emptying or dropping
 * them, and writing their contents out as a database file. The three counts say which entries are
 * in use, and the release of texts and the writing both go by them, so texts are released before
 * the counts are cleared. allocatecatalogue ends in emptycatalogue, which puts the root entry in
 * place, while freecatalogue leaves no entry at all, not even the root. The date functions at the
 * end split packed FAT words into numbers and store them in the catalogue's work fields.
 */
#include "common/catalogue/catalogue.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace dlr {

namespace {

// Drops the texts of the entries under the counts; the counts stay.
void releasetexts(Catalogue& cat) {
  // The counts bound both loops, so callers must clear them afterwards; cleared first, they would
  // leave old texts behind in entries that no longer count.
  for (uint16_t i = 0; i < cat.numSubdirs; ++i) cat.subdirs[i].path = std::string();
  for (uint16_t i = 0; i < cat.numFiles; ++i) {
    cat.files[i].comment.reset();
    cat.files[i].category.reset();
  }
}

}  // namespace

// Widened to 64 bits before multiplying, so the sum cannot wrap whatever the limits. The two bytes
// added per file are its place in workList; texts that the entries hold elsewhere are not counted.
uint64_t cataloguetablebytes(uint16_t maxDisks, uint16_t maxSubdirs, uint16_t maxFiles) {
  return uint64_t{maxFiles} * (sizeof(FileEntry) + sizeof(uint16_t)) +
         std::max<uint64_t>(maxSubdirs, 1) * sizeof(SubdirEntry) +
         uint64_t{maxDisks} * sizeof(DiskEntry);
}

int allocatecatalogue(Catalogue& cat, Host& host, uint16_t maxDisks, uint16_t maxSubdirs,
                      uint16_t maxFiles) {
  size_t subdirRoom = std::max<size_t>(maxSubdirs, 1);
  uint64_t need = cataloguetablebytes(maxDisks, maxSubdirs, maxFiles);
  // Tables for the limits, on the memory meant for them: the old ones go
  // first. The file table is mapped on its own and the two smaller ones
  // share a room; one that DLRSCAN grows or replaces as it adds disks
  // leaves the room and gives its pages back.
  cat.disks = DiskTable(TableAllocator<DiskEntry>(true));
  cat.subdirs = SubdirTable(TableAllocator<SubdirEntry>(true));
  cat.files = FileTable(TableAllocator<FileEntry>(true));
  cat.workList.clear();
  cat.workCount = cat.numDisks = cat.numSubdirs = cat.numFiles = 0;
  cat.allocated = false;
  // Asked after the old tables were let go, so a refusal costs the old catalogue as well: tables
  // and counts are empty by now. fileName, loaded and unsaved are not touched here.
  if (need > host.availablememory()) return 0;
  constexpr size_t Align = alignof(std::max_align_t);
  // Rounds up to a multiple of Align, a power of two. With an Align of 16, 20 bytes become 35 &
  // ~15 = 32, and 32 stays 32. The shared room thus has space for both tables with their starts
  // aligned.
  auto room = [](size_t bytes) { return (bytes + Align - 1) & ~(Align - 1); };
  auto shared = std::make_shared<TableRoom>(room(subdirRoom * sizeof(SubdirEntry)) +
                                            room(size_t{maxDisks} * sizeof(DiskEntry)));
  cat.disks = DiskTable(TableAllocator<DiskEntry>(shared));
  cat.subdirs = SubdirTable(TableAllocator<SubdirEntry>(shared));

  // The new tables are empty: their entries are made in place.
  cat.files.resize(maxFiles);
  cat.workList.assign(maxFiles, 0);
  cat.subdirs.resize(subdirRoom);
  cat.disks.resize(maxDisks);
  cat.allocated = true;
  // Comes after the resize, since the root is written into subdirs[0].
  emptycatalogue(cat);
  return 1;
}

void emptycatalogue(Catalogue& cat) {
  releasetexts(cat);
  cat.numDisks = cat.numSubdirs = cat.numFiles = 0;
  // With no tables there is no entry 0 to write; the counts stay at 0.
  if (cat.subdirs.empty()) return;
  cat.subdirs[0] = SubdirEntry{{0, std::string(RootPath)}};
  cat.numSubdirs = 1;
}

void releasecatalogue(Console& con, Catalogue& cat) {
  // Goes first because it needs the entries and numDisks, by which it decides on the message.
  freecatalogue(con, cat);
  cat.disks = {};
  cat.subdirs = {};
  cat.files = {};
  cat.workList = {};
  cat.workCount = 0;
  cat.allocated = false;
}

// workCount and workList are left alone, so a selection made earlier still holds file numbers that
// are no longer under numFiles.
void freecatalogue(Console& con, Catalogue& cat) {
  if (cat.numDisks > 0) {
    outtext(con, "Freeing previously used space, may take a while for large database...", 1);
    placecursor(con);
  }
  releasetexts(cat);
  cat.numFiles = cat.numDisks = cat.numSubdirs = 0;
  newline(con, 1);
}

// The header carries the same counts that bound the loops, so it agrees with the records that
// follow. A failure part way returns at once and leaves what was already written in the stream.
bool writecatalogue(const Catalogue& cat, Stream& out) {
  DatabaseHeader header;
  header.numDisks = cat.numDisks;
  header.numSubdirs = cat.numSubdirs;
  header.numFiles = cat.numFiles;
  if (!writeheader(header, out)) return false;
  for (uint16_t i = 0; i < cat.numDisks; ++i)
    if (!writedisk(cat.disks[i], out)) return false;
  for (uint16_t i = 0; i < cat.numSubdirs; ++i)
    if (!writesubdir(cat.subdirs[i], out)) return false;
  for (uint16_t i = 0; i < cat.numFiles; ++i)
    if (!writefile(cat.files[i], out)) return false;
  return true;
}

std::string volumename(const Catalogue& cat, uint16_t d) { return std::string(volumeview(cat, d)); }

// For example, date 0x1021 gives 1980 + 8, month 1, day 1, and time 0x6C2F gives 13:33 and 15 * 2
// = 30 seconds. Seconds are stored halved, so the result is even.
DateTime unpackdatetime(uint16_t date, uint16_t time) {
  DateTime t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 0x0F;
  t.day = date & 0x1F;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 0x3F;
  t.second = (time & 0x1F) * 2;
  return t;
}

namespace {

void setworkdate(Catalogue& cat, const DateTime& t) {
  cat.workDay = static_cast<uint16_t>(t.day);
  cat.workMonth = static_cast<uint16_t>(t.month);
  // Keeps two digits of the year: 1988 gives 88, 2000 gives 0 and 2107 gives 7.
  cat.workYear = static_cast<uint16_t>((t.year - 1900) % 100);
}

}  // namespace

// The time passed is a filler: setworkdate ignores it, and workHours, workMinutes and workSeconds
// keep their former values.
void unpackdate(Catalogue& cat, uint16_t date) { setworkdate(cat, unpackdatetime(date, 0)); }

// n is not checked and must lie inside the file table.
void unpackfiledate(Catalogue& cat, uint16_t n) {
  const FileEntry& f = cat.files[n];
  const DateTime t = unpackdatetime(f.date(), f.time());
  setworkdate(cat, t);
  cat.workSeconds = static_cast<uint16_t>(t.second);
  cat.workMinutes = static_cast<uint16_t>(t.minute);
  cat.workHours = static_cast<uint16_t>(t.hour);
}

}  // namespace dlr
