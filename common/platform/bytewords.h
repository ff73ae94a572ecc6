// Eight bytes of a text tested at once: the readers and writers of the
// suite's texts look for line ends, terminators and bytes that need more
// than copying a word at a time, not a byte at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dlr::bytewords {

constexpr uint64_t EveryByte = 0x0101010101010101ull;
constexpr uint64_t HighBits = EveryByte << 7;
/// Every byte's low 7 bits.
constexpr uint64_t Low7 = EveryByte * 0x7F;

/// The word whose every byte is b.
constexpr uint64_t spread(uint8_t b) { return EveryByte * b; }

/// The first n (at most 8) bytes at p as a word, the first byte the
/// lowest, zeros above them.
inline uint64_t load(const void* p, size_t n = 8) {
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

/// Stores the word as eight bytes at p, the lowest first.
inline void store(void* p, uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

/// Bit 7 of the lowest zero byte of the word, and of some above it (a
/// borrow reaches only higher bytes); 0 when it has none.
constexpr uint64_t zeros(uint64_t w) { return (w - EveryByte) & ~w & HighBits; }

/// True when a byte of the word is zero.
constexpr bool anyzero(uint64_t w) { return zeros(w) != 0; }

/// True when a byte of the word is b.
constexpr bool anyof(uint64_t w, uint8_t b) { return anyzero(w ^ spread(b)); }

/// True when a byte of the word, all of whose bytes are below 0x80, is
/// below b (at most 0x80).
constexpr bool anybelow(uint64_t w, uint8_t b) { return ((w - spread(b)) & HighBits) != 0; }

/// True when every byte of the word is plain ASCII, 0x20 to 0x7E: none
/// below 0x20 (the subtraction reaches bit 7), none of 0x7F and up.
constexpr bool allplain(uint64_t w) { return (((w - spread(0x20)) | (w + EveryByte) | w) & HighBits) == 0; }

/// The position of the first (lowest) zero byte of the word; 8 when it has
/// none.
inline size_t firstzero(uint64_t w) {
  const uint64_t z = zeros(w);
  return z ? static_cast<size_t>(std::countr_zero(z)) / 8 : 8;
}

}  // namespace dlr::bytewords
