// DOS partition tables of hard disk images, read as DOS and Linux read them.
//
// Sector 0 holds the table: 0x55 0xAA @510 and four 16-byte entries @446:
// boot flag @0 (0x00 or 0x80), type @4, first sector u32 @8, sectors u32
// @12. An entry of an extended type (0x05, 0x0F, 0x85) holds a chain of
// logical drives: its first sector is an extended boot record, a table of
// the same layout whose data entry (first sector counted from that record)
// is a logical drive and whose extended entry (first sector counted from
// the start of the extended partition) links the next record. The primary
// entries are partitions 1 to 4 by their place in the table, the logical
// drives 5 and up in the order of the chain, as Linux numbers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/media.h"

namespace dlr {

constexpr size_t SectorBytes = 512;

struct Partition {
  unsigned number = 0;
  uint8_t type = 0;
  uint64_t first = 0, length = 0;  // in bytes
};

/// True when the sector ends in 0x55 0xAA and every entry's boot flag is
/// 0x00 or 0x80 (a FAT boot sector or other code mostly has other bytes
/// there).
bool ispartitiontable(const uint8_t* sector);

/// True for the types of extended partitions.
bool isextendedtype(uint8_t type);

/// The partitions of the table in sector 0 in the order of their numbers;
/// entries of type 0 or of no sectors are none. The chain of logical drives ends at a record that
/// cannot be read, has no signature or was met before.
std::vector<Partition> readpartitions(ImageBytes& image, const uint8_t* sector0);

/// "3: Linux (0x83)", for messages.
std::string describepartition(const Partition& p);

}  // namespace dlr
