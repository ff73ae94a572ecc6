// Code page 437, the PC's character set, and its Unicode glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

/// The length of the UTF-8 sequence that begins with the byte (1 for
/// ASCII); 0 for a byte that begins none.
size_t utf8length(uint8_t lead);

/// The code point of the UTF-8 sequence at s[i], i moved past it; none
/// (i unchanged) for a sequence that is cut, overlong, a surrogate or
/// beyond U+10FFFF.
std::optional<char32_t> nextutf8(std::string_view s, size_t& i);

/// UTF-8 text (a command-line argument) in code page 437; none when it is
/// not valid UTF-8 or holds a character code page 437 does not have.
std::optional<std::string> cp437text(std::string_view utf8);

/// Appends a message for the terminal that may mix host text (UTF-8 names)
/// with catalogue bytes: valid UTF-8 sequences of printable characters are
/// kept, every other byte (controls, C1 controls, stray high bytes) shows
/// as its code page 437 glyph, so nothing acts on the terminal.
void appendterminaltext(std::string& out, std::string_view bytes);

}  // namespace dlr
