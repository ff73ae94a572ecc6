// The FAT12 and FAT16 layouts, written down once for the reader of disk
// images (fat.cc) and the floppy image writer of the tools: the boot
// sector, the FAT, a directory entry and the floppy formats. Numbers are
// little-endian.
//
// A disk is its reserved sectors (the boot sector first), the FATs, the
// root directory (RootEntries entries of 32 bytes) and the clusters,
// numbered from 2. Under 4085 clusters a FAT entry is 12 bits, else 16
// (65525 and more is FAT32, not read here).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/util/coding.h"

namespace dlr {

/// The boot sector: a jump, the maker's name, the BIOS parameter block
/// and, with ExtendedMark, the extended block after it. Disks of DOS 1
/// have no parameter block (FloppyFormat::dos1).
namespace fatboot {
constexpr size_t Jump = 0;  ///< ShortJump or NearJump
constexpr uint8_t ShortJump = 0xEB, NearJump = 0xE9;
constexpr size_t Maker = 3, MakerLength = 8;
constexpr size_t BytesPerSector = 11;      ///< u16
constexpr size_t SectorsPerCluster = 13;   ///< u8
constexpr size_t Reserved = 14;            ///< u16, the boot sector included
constexpr size_t Fats = 16;                ///< u8
constexpr size_t RootEntries = 17;         ///< u16; 0 on FAT32
constexpr size_t Sectors = 19;             ///< u16; 0: the u32 at LargeSectors
constexpr size_t Media = 21;               ///< u8, also the first byte of each FAT
constexpr size_t SectorsPerFat = 22;       ///< u16; 0 on FAT32
constexpr size_t SectorsPerTrack = 24;     ///< u16
constexpr size_t Heads = 26;               ///< u16
constexpr size_t LargeSectors = 32;        ///< u32
constexpr size_t Fat32SectorsPerFat = 36;  ///< u32, FAT32 only
constexpr size_t Extended = 38;            ///< ExtendedMark: serial, label and kind follow
constexpr uint8_t ExtendedMark = 0x29;
constexpr size_t Serial = 39;  ///< u32
constexpr size_t Label = 43, LabelLength = 11;
constexpr size_t Kind = 54, KindLength = 8;  ///< "FAT12   ", for the eye only
constexpr size_t Signature = 510;            ///< Signature0 Signature1, a bootable sector
constexpr uint8_t Signature0 = 0x55, Signature1 = 0xAA;
}  // namespace fatboot

/// The FAT: an entry for each cluster, 0 and 1 standing for the media
/// byte and an end mark.
namespace fattable {
constexpr uint32_t FirstCluster = 2;
/// A disk of this many clusters or more has 16-bit entries; of
/// Fat16Limit or more, FAT32.
constexpr uint32_t Fat12Limit = 4085, Fat16Limit = 65525;
constexpr uint32_t Free = 0;
/// A bad cluster; entries from the end marks up end a chain (the writer
/// writes the last of them).
constexpr uint32_t Fat12Bad = 0xFF7, Fat12EndMarks = 0xFF8, Fat12End = 0xFFF;
constexpr uint32_t Fat16Bad = 0xFFF7, Fat16EndMarks = 0xFFF8;

/// The bytes of a FAT12 or FAT16 FAT of so many entries (those of the
/// clusters and the two before them).
constexpr size_t fatbytes(uint64_t entries, bool fat16) {
  return static_cast<size_t>(fat16 ? entries * 2 : (entries * 3 + 1) / 2);
}

/// Entry c of a FAT12 FAT: 12 bits, two entries in three bytes, the even
/// one in the low bits.
inline uint32_t fat12entry(const uint8_t* fat, uint32_t c) {
  const uint32_t w = decodeword(fat + c + c / 2);
  return c & 1 ? w >> 4 : w & 0xFFF;
}
inline void setfat12entry(uint8_t* fat, uint32_t c, uint32_t v) {
  uint8_t* at = fat + c + c / 2;
  const uint16_t w = decodeword(at);
  encodeword(at,
             static_cast<uint16_t>(c & 1 ? (w & 0x000F) | (v << 4) : (w & 0xF000) | (v & 0xFFF)));
}
inline uint32_t fat16entry(const uint8_t* fat, uint32_t c) {
  return decodeword(fat + size_t{c} * 2);
}
}  // namespace fattable

/// A directory entry. A first name byte EndMark ends the directory,
/// Deleted marks a deleted entry (KanjiE5 stands for a real 0xE5); the
/// attributes LongName are a piece of a long name.
namespace fatentry {
constexpr size_t Size = 32;
constexpr size_t Name = 0, NameLength = 8;  ///< blank-padded
constexpr size_t Ext = 8, ExtLength = 3;    ///< blank-padded
constexpr size_t Attributes = 11;           ///< u8
constexpr size_t Time = 22;                 ///< u16, FAT time
constexpr size_t Date = 24;                 ///< u16, FAT date
constexpr size_t Cluster = 26;              ///< u16, the first; 0 for none
constexpr size_t FileSize = 28;             ///< u32
constexpr uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Volume = 0x08, Directory = 0x10,
                  Archive = 0x20;
constexpr uint8_t LongName = 0x0F, AttributeMask = 0x3F;
constexpr uint8_t EndMark = 0x00, Deleted = 0xE5, KanjiE5 = 0x05;
}  // namespace fatentry

/// The formats of PC floppies: 512-byte sectors, one reserved sector, two
/// FATs.
struct FloppyFormat {
  unsigned kb;
  uint8_t media;
  uint8_t sectorsPerCluster;
  uint16_t rootEntries, sectors, sectorsPerFat, sectorsPerTrack, heads;
  /// A format of DOS 1, whose disks have no parameter block: they are
  /// known by their size and the media byte that begins the FAT.
  bool dos1;
};
constexpr size_t FloppySectorSize = 512;
constexpr uint16_t FloppyReserved = 1;
constexpr uint8_t FloppyFats = 2;
constexpr FloppyFormat FloppyFormats[] = {
    {160, 0xFE, 1, 64, 320, 1, 8, 1, true},      {180, 0xFC, 1, 64, 360, 2, 9, 1, true},
    {320, 0xFF, 2, 112, 640, 1, 8, 2, true},     {360, 0xFD, 2, 112, 720, 2, 9, 2, true},
    {720, 0xF9, 2, 112, 1440, 3, 9, 2, false},   {1200, 0xF9, 1, 224, 2400, 7, 15, 2, false},
    {1440, 0xF0, 1, 224, 2880, 9, 18, 2, false}, {2880, 0xF0, 2, 240, 5760, 9, 36, 2, false},
};

}  // namespace dlr
