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
constexpr bool allplain(uint64_t w) {
  return (((w - spread(0x20)) | (w + EveryByte) | w) & HighBits) == 0;
}

/// Copies n bytes from p to `to` a word at a time, the last word
/// overlapping the one before it, so that nothing outside the n bytes is
/// read or written: short copies without a call.
inline void copy(void* to, const void* from, size_t n) {
  auto* d = static_cast<char*>(to);
  const auto* s = static_cast<const char*>(from);
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(d + i, s + i, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, s, 4);
    std::memcpy(&last, s + n - 4, 4);
    std::memcpy(d, &first, 4);
    std::memcpy(d + n - 4, &last, 4);
  } else if (n > 0) {
    // The first, middle and last of at most three bytes.
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

/// Sets n bytes at `to` to b, a word at a time, as copy does.
inline void fill(void* to, uint8_t b, size_t n) {
  auto* d = static_cast<char*>(to);
  const uint64_t w = spread(b);
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(d + i, &w, 8);
    std::memcpy(d + n - 8, &w, 8);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>(b);
  }
}

/// The position of the first (lowest) zero byte of the word; 8 when it has
/// none.
inline size_t firstzero(uint64_t w) {
  const uint64_t z = zeros(w);
  return z ? static_cast<size_t>(std::countr_zero(z)) / 8 : 8;
}

}  // namespace dlr::bytewords
