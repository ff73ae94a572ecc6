// The byte-level primitives of the suite's binary files (catalogue database,
// configuration, printer definition): text lines ending in a single LF,
// little-endian words, fixed-size blocks and one-byte presence flags.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/host.h"
#include "common/util/bytewords.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dlr {

/// What readword returns at end of file. A stored word of this value reads
/// as damage, so no count or disk number may ever be 0xFFFF.
constexpr uint16_t WordEof = 0xFFFF;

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

/// Where a line ends in a run of bytes, and whether its bytes are plain.
struct LineScan {
  /// The bytes before the first whose low 7 bits are LF (0x0A or 0x8A);
  /// all that were scanned when none is.
  size_t length = 0;
  /// None of those bytes has bit 7 set or is zero: they are the text as
  /// it reads.
  bool plain = true;
};

/// Scans the first n bytes of `bytes` (n at most its size) for the end of
/// a line: the one scan of the readers and the copies of catalogue texts.
/// It may look at the bytes after the first n while they lie within
/// `bytes`, but they count for nothing.
inline LineScan scanline(std::basic_string_view<uint8_t> bytes, size_t n) {
  const uint8_t* from = bytes.data();
  size_t k = 0;
  bool plain = true;
#if defined(__SSE2__)
  // Sixteen bytes at a time while they lie within `bytes`.
  const __m128i low7 = _mm_set1_epi8(0x7F), lf = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
  unsigned odd = 0;  // bit 7 of the bytes so far, or a zero among them
  for (; k < n && k + 16 <= bytes.size(); k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)),
                  w = _mm_and_si128(v, low7);
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, lf)));
    const auto rough =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(w, nul))));
    if (ends == 0 && k + 16 <= n) {
      odd |= rough;
      continue;
    }
    // The line's end or the nth byte lies in these sixteen.
    const size_t end = std::min(n, ends ? k + static_cast<size_t>(std::countr_zero(ends)) : k + 16);
    odd |= rough & ((1u << (end - k)) - 1);
    return {end, odd == 0};
  }
  plain = odd == 0;
#endif
  // Eight bytes at a time while none of them ends the line, then one.
  uint64_t odd8 = 0;
  for (; k + 8 <= n; k += 8) {
    const uint64_t raw = bytewords::load(from + k), word = raw & bytewords::Low7;
    if (bytewords::anyof(word, '\n')) break;
    odd8 |= raw | bytewords::zeros(word);
  }
  for (; k < n && (from[k] & 0x7F) != '\n'; ++k)
    odd8 |= from[k] | ((from[k] & 0x7F) == 0 ? 0x80 : 0);
  return {k, plain && (odd8 & bytewords::HighBits) == 0};
}

/// How many of `bytes` (from the first) readtextline(max) and then
/// writetextline of what it read would turn into the same bytes: a line
/// found whole among them, its LF within the first max bytes and no byte
/// before it that reading changes or cuts (bit 7 set, zero). 0 when there
/// is no such line; the copy must then go through the two.
inline size_t plainline(std::basic_string_view<uint8_t> bytes, size_t max) {
  const size_t n = std::min(bytes.size(), max);
  const LineScan s = scanline(bytes, n);
  return s.length < n && s.plain && bytes[s.length] == '\n' ? s.length + 1 : 0;
}

/// Writes the text and one LF, each byte of the text whose low 7 bits are
/// LF as a blank, so that the line reads back as one line. Returns 0, or -1
/// when any byte was not written.
int writetextline(std::string_view text, Stream& out);

/// Reads a little-endian u16; WordEof at end of file or on a read error.
uint16_t readword(Stream& in);
/// Writes a little-endian u16; false when a byte was not written.
bool writeword(uint16_t value, Stream& out);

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
inline bool writeflag(bool present, Stream& out) {
  return out.putbyte(present ? FlagPresent : FlagAbsent);
}

}  // namespace dlr
