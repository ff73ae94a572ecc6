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

/// The 7-bit look-alike of byte b for a terminal without UTF-8: the byte
/// itself for 0x20-0x7E, accented letters bare, box lines as + - |,
/// blocks and shades as #, blanks as a space, any other symbol '?'.
char asciiglyph(uint8_t b);

/// Appends what shows byte b on the terminal: its glyph in UTF-8 when utf8,
/// else its 7-bit look-alike. Never a control byte.
void appendglyph(std::string& out, uint8_t b, bool utf8);
/// appendglyph of every byte, in order.
void appendglyphs(std::string& out, std::string_view bytes, bool utf8);

/// What a UTF-8 lead byte announces: `need` continuation bytes (1-3; 0 for
/// a byte that cannot lead), its payload bits, and the least code point a
/// sequence of that length may carry.
struct Utf8Lead {
  int need = 0;
  char32_t bits = 0;
  char32_t least = 0;
};
Utf8Lead utf8lead(uint8_t lead);
/// True when a decoded code point is a character that a sequence whose
/// least code point is `least` may carry (no overlong form, no surrogate).
bool utf8valid(char32_t cp, char32_t least);

/// What cp437fromutf8 does with what code page 437 cannot hold: a
/// character it lacks, a control character, bytes that are not UTF-8.
enum class Unmapped {
  Substitute,  ///< each becomes one '?': a text to show as one line
  Refuse,      ///< the whole text is refused: a command-line argument
};

/// The code page 437 bytes of UTF-8 text; none only when `unmapped` is
/// Refuse and the text holds something code page 437 cannot. With
/// Substitute a cut or invalid sequence gives one '?' for its lead byte and
/// the continuation bytes that follow it.
std::optional<std::string> cp437fromutf8(std::string_view text, Unmapped unmapped);

/// Appends the UTF-8 form of a code point.
void appendutf8(std::string& out, char32_t cp);

/// The code point of the UTF-8 sequence at s[i], i moved past it; none
/// (i unchanged) for a sequence that is cut, overlong, a surrogate or
/// beyond U+10FFFF.
std::optional<char32_t> nextutf8(std::string_view s, size_t& i);

/// Appends a message for the terminal that may mix host text (UTF-8 names)
/// with catalogue bytes: valid UTF-8 sequences of printable characters are
/// kept, every other byte (controls, C1 controls, stray high bytes) shows
/// as its code page 437 glyph, so nothing acts on the terminal.
void appendterminaltext(std::string& out, std::string_view bytes);

}  // namespace dlr
