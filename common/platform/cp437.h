// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dlr {

/// The Unicode code point of the glyph the PC shows for byte b, the control
/// bytes included (0x01 is U+263A, 0x7F is U+2302; 0x00 shows blank).
char32_t cp437glyph(uint8_t b);

/// The byte 0x01-0xFF whose glyph is the code point; none when code page
/// 437 has no such character. ASCII maps to itself.
std::optional<uint8_t> cp437byte(char32_t cp);

/// Appends what shows byte b on the terminal: its glyph in UTF-8 when utf8,
/// else the byte itself for 0x20-0x7E and '?' for anything else. Never a
/// control byte.
void appendglyph(std::string& out, uint8_t b, bool utf8);

/// Appends the UTF-8 form of a code point.
void appendutf8(std::string& out, char32_t cp);

}  // namespace dlr
