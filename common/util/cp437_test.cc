/*
 * Checks the glyph tables by sample pairs and by sweeps over the byte values, then the conversions
 * built on them. The sweeps cover the inverse lookup and the promise that no control byte reaches
 * the terminal. The text cases feed the same kinds of broken UTF-8 to both modes of cp437fromutf8,
 * and a mixed message to appendterminaltext.
 */
#include "common/util/cp437.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

// The samples include both sides of the places where cp437glyph changes from one source to
// another, such as 0x1F, 0x41, 0x7F and 0x80.
TEST(Cp437, ControlBytesHaveTheirClassicGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  for (Case c : {Case{0x01, 0x263A}, Case{0x07, 0x2022}, Case{0x0A, 0x25D9}, Case{0x0D, 0x266A},
                 Case{0x1B, 0x2190}, Case{0x1F, 0x25BC}, Case{0x7F, 0x2302}, Case{0x41, 'A'},
                 Case{0x80, 0x00C7}, Case{0xB0, 0x2591}, Case{0xC9, 0x2554}, Case{0xE1, 0x00DF},
                 Case{0xFE, 0x25A0}, Case{0xFF, 0x00A0}})
    EXPECT_EQ(cp437glyph(c.byte), c.glyph) << static_cast<int>(c.byte);
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  // Byte 0 is left out because it shares the blank with 0x20, which is the byte the lookup
  // returns. Passing for the rest also proves that no two of them share a glyph.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(cp437byte(cp437glyph(static_cast<uint8_t>(b))), b) << b;
  EXPECT_FALSE(cp437byte(0x20AC));  // €
  EXPECT_FALSE(cp437byte(0x00E3));  // ã
}

TEST(Cp437, NoByteIsShownAsAControl) {
  for (bool utf8 : {true, false}) {
    for (int b = 0; b < 256; ++b) {
      std::string out;
      appendglyph(out, static_cast<uint8_t>(b), utf8);
      ASSERT_FALSE(out.empty());
      for (char c : out) {
        uint8_t u = static_cast<uint8_t>(c);
        // In UTF-8 the bytes from 0x80 up are parts of longer sequences and allowed; without it
        // each byte must lie in 0x20 to 0x7E.
        EXPECT_TRUE(u >= 0x20 && u != 0x7F && (utf8 || u < 0x7F))
            << "byte " << b << " utf8 " << utf8;
      }
    }
  }
}

TEST(Cp437, GlyphsAreUtf8OnAUtf8TerminalAndAsciiElsewhere) {
  std::string out;
  // These bytes cover the one-, two- and three-byte forms: 0x41, 0xFF (U+00A0) and the other
  // three.
  for (uint8_t b : {0x41, 0x01, 0x1B, 0xC9, 0xFF}) appendglyph(out, b, true);
  EXPECT_EQ(out, "A\u263A\u2190\u2554\u00A0");
  out.clear();
  for (uint8_t b : {0x41, 0x20, 0x7E, 0x01, 0x1B, 0x7F, 0xC9}) appendglyph(out, b, false);
  // The three question marks stand for 0x01, 0x1B and 0x7F, and the plus for the frame corner
  // 0xC9.
  EXPECT_EQ(out, "A ~??\?+");
}

TEST(Cp437, WithoutUtf8BoxesBlocksAndLettersHaveLookAlikes) {
  struct Case {
    const char* what;
    // A std::string, not a C string, because the row of blanks begins with a zero byte and needs
    // its length given.
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"single frame", "\xDA\xC4\xBF\xB3\xC0\xD9\xC3\xB4\xC5\xC2\xC1", "+-+|+++++++"},
      {"double frame", "\xC9\xCD\xBB\xBA\xC8\xBC\xCC\xB9\xCE\xCB\xCA", "+-+|+++++++"},
      {"mixed corners", "\xD5\xB8\xD6\xB7\xD3\xBD\xD4\xBE", "++++++++"},
      {"shades and blocks", "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE", "#########"},
      {"accented letters", "\x80\x81\x82\x8E\x90\x99\x9A\xA4\xA5\xA0", "CueAEOUnNa"},
      {"symbols", "\x9C\xAB\xE1\xE3\xF1\xF8\x03\x10", "????????"},
      {"blanks", std::string("\x00\xFF", 2), "  "},
  };
  for (const Case& c : cases) {
    std::string out;
    for (char b : c.bytes) appendglyph(out, static_cast<uint8_t>(b), false);
    EXPECT_EQ(out, c.shown) << c.what;
  }
}

}  // namespace
}  // namespace dlr

namespace dlr {
namespace {

TEST(Cp437, TypedUtf8TextBecomesItsBytes) {
  // The heart becomes byte 0x03, a control code by value, yet a typed control character is refused
  // below.
  EXPECT_EQ(cp437fromutf8("G\xC3\x84MES \xE2\x99\xA5", Unmapped::Refuse), "G\x8EMES \x03");  // Ä, ♥
  EXPECT_EQ(cp437fromutf8("", Unmapped::Refuse), "");
  // In order: a character the code page lacks, a cut sequence, an overlong zero, a surrogate,
  // U+110000, and two texts with control characters.
  for (std::string_view bad :
       {"\xE2\x82\xAC", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x1B", "a\tb"})
    EXPECT_FALSE(cp437fromutf8(bad, Unmapped::Refuse)) << bad;
}

TEST(Cp437, ShownTextHasOneQuestionMarkForEachThingCodePage437Lacks) {
  struct Case {
    std::string_view utf8;
    std::string_view shown;
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x99\xA5", "caf\x82 \x03"},  // é, ♥
      {"\xE2\x82\xAC", "?"},                         // €, not in the code page
      {"\xC3", "?"},                                 // cut at the end
      {"\xE2\x99"
       "A",
       "?A"},                             // cut before a character
      {"\xC0\x80", "??"},                 // no lead byte, then a lone continuation
      {"\xED\xA0\x80x", "?x"},            // a surrogate
      {"\x1B[2J a\tb\x7F", "?[2J a?b?"},  // controls
  };
  // The number of question marks shows how far a fault reaches: ED A0 80 is one, since ED
  // announces two continuation bytes, but C0 80 is two, since C0 announces none.
  for (const Case& c : cases)
    EXPECT_EQ(cp437fromutf8(c.utf8, Unmapped::Substitute), c.shown) << c.utf8;
}

TEST(Cp437, TerminalTextKeepsUtf8AndShowsEverythingElseAsGlyphs) {
  std::string out;
  // A UTF-8 host name, a catalogue's bit-7 byte, controls C0 and C1.
  appendterminaltext(out,
                     "caf\xC3\xA9 \x8E \x1B[2J \xC2\x9B"
                     "1m\x7F");
  // The stray 8E shows as Ä and ESC as an arrow, so "[2J" is left as harmless text. The C1 control
  // C2 9B comes out as two glyphs, one for each byte.
  EXPECT_EQ(out,
            "caf\xC3\xA9 \xC3\x84 \xE2\x86\x90[2J \xE2\x94\xAC\xC2\xA2"
            "1m\xE2\x8C\x82");
}

}  // namespace
}  // namespace dlr
