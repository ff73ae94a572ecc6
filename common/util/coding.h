// Fixed-width little-endian fields inside a block of bytes: the words and
// longs of the catalogue's records, the configuration file, the printer
// definition, the FAT boot sector and directory entries and the ARC member
// headers. Inline: every field of every record is read through them.
#pragma once

#include <cstdint>

namespace dlr {

inline uint16_t decodeword(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t decodelong(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void encodeword(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void encodelong(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace dlr
