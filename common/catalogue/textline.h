// The byte-level primitives of the suite's binary files (catalogue database,
// configuration, printer definition): text lines ending in a single LF,
// little-endian words, fixed-size blocks and one-byte presence flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/host.h"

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

/// Writes the text and one LF, each byte of the text whose low 7 bits are
/// LF as a blank, so that the line reads back as one line. Returns 0, or -1
/// when any byte was not written.
int writetextline(std::string_view text, Stream& out);

/// Reads a little-endian u16; WordEof at end of file or on a read error.
uint16_t readword(Stream& in);
/// Writes a little-endian u16; false when a byte was not written.
bool writeword(uint16_t value, Stream& out);

/// Fixed-width little-endian fields inside a block. Inline: every field
/// of every record is read through them.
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
