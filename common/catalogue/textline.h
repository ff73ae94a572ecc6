// The byte-level primitives of the suite's binary files (catalogue database,
// configuration, printer definition): text lines ending in a single LF,
// little-endian words, fixed-size blocks and one-byte presence flags.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/platform/host.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dlr {

/// What readword returns at end of file. A stored word of this value reads
/// as damage, so no count or disk number may ever be 0xFFFF.
constexpr uint16_t WordEof = 0xFFFF;

/// True when one of the eight bytes of `word` is zero.
inline bool haszerobyte(uint64_t word) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  return ((word - Ones) & ~word & (Ones << 7)) != 0;
}
/// `word` with every byte set to `b`.
constexpr uint64_t bytewise(uint8_t b) { return 0x0101010101010101ull * b; }

/// Reads one line into `line` (LF not included), every byte with bit 7
/// cleared; a byte whose low 7 bits are LF (0x0A or 0x8A) ends it and a CR
/// before it stays part of the text. At most max - 1 characters are kept:
/// after max bytes without a line end the last of them is dropped and the
/// rest of the physical line stays unread. A zero byte ends the text: what
/// follows it up to the line end is read but not kept. Returns false ("no
/// line") when end of file or a read error comes first, even after some
/// characters; `line` then holds what was read. max < 1 reads nothing and
/// returns false.
bool readtextline(std::string& line, int max, Stream& in);

/// How many of `bytes` (from the first) readtextline(max) and then
/// writetextline of what it read would turn into the same bytes: a line
/// found whole among them, its LF within the first max bytes and no byte
/// before it that reading changes or cuts (bit 7 set, zero). 0 when there
/// is no such line; the copy must then go through the two.
inline size_t plainline(std::basic_string_view<uint8_t> bytes, size_t max) {
  const size_t n = std::min(bytes.size(), max);
  const uint8_t* from = bytes.data();
  size_t k = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time while they lie within `bytes`: the first LF,
  // zero or byte above 0x7F (whose top bit movemask takes as it stands)
  // decides, if it comes within n.
  const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  for (; k < n && k + 16 <= bytes.size(); k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
    const __m128i special = _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, zero)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask == 0) continue;
    const size_t at = k + static_cast<size_t>(std::countr_zero(mask));
    return at < n && from[at] == '\n' ? at + 1 : 0;
  }
#endif
  // Eight bytes at a time while none is a LF, a zero or above 0x7F.
  for (; k + 8 <= n; k += 8) {
    uint64_t word;
    std::memcpy(&word, from + k, 8);
    if ((word & bytewise(0x80)) || haszerobyte(word) || haszerobyte(word ^ bytewise('\n'))) break;
  }
  for (; k < n; ++k) {
    if (from[k] == '\n') return k + 1;
    if (from[k] == 0 || from[k] > 0x7F) return 0;
  }
  return 0;
}

/// Writes the text and one LF, each byte of the text whose low 7 bits are
/// LF as a blank, so that the line reads back as one line. Returns 0, or -1
/// when any byte was not written.
int writetextline(std::string_view text, Stream& out);

/// Reads a little-endian u16; WordEof at end of file or on a read error.
uint16_t readword(Stream& in);
/// Writes a little-endian u16; false when a byte was not written.
bool writeword(uint16_t value, Stream& out);

/// Fixed-width little-endian fields inside a block.
inline uint16_t decodeword(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t decodelong(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void encodeword(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void encodelong(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}


/// Reads exactly n bytes; false when fewer arrived (those that did are in
/// buf, so a damaged record can still be named).
/// Inline, so that a record's fixed size reaches the copy into the buffer.
inline bool readblock(void* buf, size_t n, Stream& in) { return in.get(buf, n) == n; }
/// Writes exactly n bytes; false when fewer were written.
inline bool writeblock(const void* buf, size_t n, Stream& out) { return out.put(buf, n) == n; }

/// A presence flag byte: blank means absent, any other byte present, and a
/// byte of 0xFF or end of file is a failure.
enum class PresenceFlag { Absent, Present, Failed };

constexpr char FlagAbsent = ' ';
/// The one byte writers use for a present text; readers accept any.
constexpr char FlagPresent = 'C';

inline PresenceFlag readflag(Stream& in) {
  int c = in.nextbyte();
  if (c < 0 || c == 0xFF) return PresenceFlag::Failed;
  return c == FlagAbsent ? PresenceFlag::Absent : PresenceFlag::Present;
}
/// Writes "C" for present, a blank for absent; false on a failed write.
inline bool writeflag(bool present, Stream& out) { return out.putbyte(present ? FlagPresent : FlagAbsent); }

}  // namespace dlr
