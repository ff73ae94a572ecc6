// The entries of .ARC archives, written down once for the member reader
// (arc.cc) and the archive writer of the tools.
//
// An archive is a run of entries, each a Mark byte, a type byte and, for
// types other than EndType, a header and the packed data:
//
//   type 0      end of the archive (nothing follows the two bytes)
//   type 1      old stored member: name[13] packed u32 date u16 time u16
//               crc u16, no original size (it is the packed size)
//   types 2-19  member: as type 1, then original size u32 (29 bytes in all)
//   types 20-30 entries of later archivers that are no members (notes,
//               a folder's contents, labels): passed over with their data
//
// The name is "NAME.EXT" in 13 bytes, zero-terminated when it is shorter.
// Dates and times are in the FAT format; numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dlr::archeader {

constexpr size_t MarkAt = 0, TypeAt = 1;
constexpr uint8_t Mark = 0x1A;
constexpr uint8_t EndType = 0;
constexpr uint8_t OldStored = 1;  ///< the 25-byte header, without the original size
constexpr uint8_t Stored = 2;
constexpr uint8_t LastMemberType = 19;
constexpr uint8_t LastSkippedType = 30;
/// The bytes of an end entry, and of the mark and type every entry begins
/// with.
constexpr size_t EndSize = 2;

constexpr size_t Name = 2, NameLength = 13;
constexpr size_t Packed = 15;    ///< u32, the bytes of data after the header
constexpr size_t Date = 19;      ///< u16
constexpr size_t Time = 21;      ///< u16
constexpr size_t Crc = 23;       ///< u16, CRC-16 of the original bytes
constexpr size_t Original = 25;  ///< u32, not in an OldStored header
constexpr size_t OldSize = 25, Size = 29;

/// The header size of an entry of this type (a member's or a passed-over
/// one's).
constexpr size_t headersize(uint8_t type) { return type == OldStored ? OldSize : Size; }

}  // namespace dlr::archeader
