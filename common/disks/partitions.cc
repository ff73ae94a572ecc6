/*
 * Lists the partitions of a disk from its master boot record. The four entries of sector 0 are
 * taken first; for an extended one, the chain of records inside it is followed and each logical
 * drive added. Positions are kept in sectors while the tables are read and become bytes in the
 * result. A chain that breaks off or loops is no error: what was found up to there stays in the
 * list.
 */
#include "common/disks/partitions.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "common/util/coding.h"

namespace dlr {

namespace {

// 446 + 4 * 16 = 510, so the table ends where the two signature bytes begin.
constexpr size_t TableAt = 446, EntrySize = 16, Entries = 4;
// Linux reads no more records of one chain.
constexpr int MostRecords = 100;

// `first` is relative to a start that depends on the table: the disk for sector 0, the record for
// a logical drive, the extended partition for a link.
struct Entry {
  uint8_t flag, type;
  uint32_t first, sectors;
};

Entry entryof(const uint8_t* sector, size_t i) {
  const uint8_t* e = sector + TableAt + i * EntrySize;
  return {e[0], e[4], decodelong(e + 8), decodelong(e + 12)};
}

bool signed55aa(const uint8_t* sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

// The logical drives of the extended partition at `base` (in sectors) of
// `size` sectors, numbered from `next` on.
void logicaldrives(ImageBytes& image, uint64_t base, uint64_t size, unsigned& next,
                   std::vector<Partition>& out) {
  // Records already visited; meeting one again ends a chain that loops.
  std::set<uint64_t> seen;
  uint64_t record = base, recordSize = size;
  for (int n = 0; n < MostRecords && seen.insert(record).second; ++n) {
    uint8_t s[SectorBytes];
    if (!image.readat(record * SectorBytes, s, SectorBytes) || !signed55aa(s)) return;
    for (size_t i = 0; i < Entries; ++i) {
      const Entry e = entryof(s, i);
      if (e.sectors == 0 || e.type == 0 || isextendedtype(e.type)) continue;
      const uint64_t first = record + e.first;
      // The third and fourth entries of a record often hold garbage: they
      // count only when they lie inside the record's own room.
      if (i >= 2 && (uint64_t{e.first} + e.sectors > recordSize || first + e.sectors > base + size))
        continue;
      out.push_back({next++, e.type, first * SectorBytes, uint64_t{e.sectors} * SectorBytes});
    }
    size_t link = Entries;
    for (size_t i = 0; i < Entries && link == Entries; ++i)
      if (entryof(s, i).sectors != 0 && isextendedtype(entryof(s, i).type)) link = i;
    if (link == Entries) return;
    // Links count from the extended partition, drives from their own record. With a base of 1000,
    // a link of 500 leads to sector 1500, and a drive there with `first` 63 starts at 1563.
    record = base + entryof(s, link).first;
    recordSize = entryof(s, link).sectors;
  }
}

struct TypeName {
  uint8_t type;
  std::string_view name;
};
constexpr TypeName TypeNames[] = {
    {0x01, "FAT12"},
    {0x02, "XENIX root"},
    {0x03, "XENIX usr"},
    {0x04, "FAT16 under 32 MB"},
    {0x05, "extended"},
    {0x06, "FAT16"},
    {0x07, "NTFS, exFAT or HPFS"},
    {0x0A, "OS/2 Boot Manager"},
    {0x0B, "FAT32"},
    {0x0C, "FAT32"},
    {0x0E, "FAT16"},
    {0x0F, "extended"},
    {0x11, "hidden FAT12"},
    {0x14, "hidden FAT16"},
    {0x16, "hidden FAT16"},
    {0x17, "hidden NTFS or HPFS"},
    {0x1B, "hidden FAT32"},
    {0x1C, "hidden FAT32"},
    {0x1E, "hidden FAT16"},
    {0x27, "hidden NTFS"},
    {0x63, "Unix System V"},
    {0x82, "Linux swap"},
    {0x83, "Linux"},
    {0x85, "Linux extended"},
    {0x8E, "Linux LVM"},
    {0xA5, "FreeBSD"},
    {0xA6, "OpenBSD"},
    {0xA8, "Darwin UFS"},
    {0xA9, "NetBSD"},
    {0xAF, "HFS"},
    {0xEE, "GPT"},
    {0xEF, "EFI system"},
    {0xFD, "Linux RAID"},
};

}  // namespace

// A FAT boot sector has the same signature, so the four flags must also be 0x00 or 0x80, which
// code or text in that place seldom satisfies.
bool ispartitiontable(const uint8_t* sector) {
  if (!signed55aa(sector)) return false;
  for (size_t i = 0; i < Entries; ++i)
    if (const uint8_t flag = entryof(sector, i).flag; flag != 0x00 && flag != 0x80) return false;
  return true;
}

bool isextendedtype(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

std::vector<Partition> readpartitions(ImageBytes& image, const uint8_t* sector0) {
  std::vector<Partition> out;
  // Logical drives are numbered from 5 even when fewer than four primary entries are used. The
  // counter is shared, so a second extended partition continues it.
  unsigned next = Entries + 1;
  for (size_t i = 0; i < Entries; ++i) {
    const Entry e = entryof(sector0, i);
    if (e.sectors == 0 || e.type == 0) continue;
    out.push_back({static_cast<unsigned>(i + 1), e.type, uint64_t{e.first} * SectorBytes,
                   uint64_t{e.sectors} * SectorBytes});
    // The extended partition itself is in the list too, before its drives.
    if (isextendedtype(e.type)) logicaldrives(image, e.first, e.sectors, next, out);
  }
  // Primary partitions before logical drives, as DOS gave them letters.
  std::stable_sort(out.begin(), out.end(),
                   [](const Partition& a, const Partition& b) { return a.number < b.number; });
  return out;
}

// Partition 1 of type 0x06 gives "1: FAT16 (0x06)"; a type not in the table is called "unknown"
// but still shows its code.
std::string describepartition(const Partition& p) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", p.type);
  std::string name = "unknown";
  for (const TypeName& t : TypeNames)
    if (t.type == p.type) name = t.name;
  return std::to_string(p.number) + ": " + name + " (" + code + ")";
}

}  // namespace dlr
