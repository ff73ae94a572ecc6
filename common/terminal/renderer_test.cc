/*
 * Checks the exact bytes Renderer::draw appends for given screens. Screen holds a buffer that
 * tests edit with put, and the draw helper returns what one frame added. A Renderer remembers the
 * frame before, so tests of small changes draw once to set that state and then compare the output
 * of the next call. The attribute functions are also checked directly.
 */
#include "common/terminal/renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace dlr {
namespace {

// A direct-video buffer of blank cells in one attribute.
struct Screen {
  explicit Screen(int rows = 25, uint8_t attr = 0x07, bool mono = false)
      : cells(static_cast<size_t>(rows) * 160), rows(rows), mono(mono) {
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = attr;
  }
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    cells[row * 160 + col * 2] = ch;
    cells[row * 160 + col * 2 + 1] = attr;
  }
  // The frame points into cells and owns nothing, so it is valid only while this Screen lives and
  // cells is not resized.
  VideoFrame frame() const { return VideoFrame{cells.data(), rows, cursor, mono}; }

  std::vector<uint8_t> cells;
  int rows;
  uint16_t cursor = 0;
  bool mono;
};

std::string draw(Renderer& r, const Screen& s, bool utf8 = true) {
  std::string out;
  r.draw(s.frame(), utf8, out);
  return out;
}

// Cursor cell 81 is row 1, column 1, sent as 2;2 because the terminal counts from 1. The second
// row needs a move of its own, as the cursor position is unknown after column 80, but no new SGR.
TEST(Renderer, FirstFrameClearsAndDrawsEveryCell) {
  Renderer r;
  Screen s(2);
  s.put(1, 79, 'Z', 0x07);
  s.cursor = 81;
  std::string out = draw(r, s);
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[2;1H" +
                     std::string(79, ' ') + "Z\x1b[2;2H");
}

TEST(Renderer, UnchangedFrameSendsNothing) {
  Renderer r;
  Screen s;
  s.cursor = 170;
  draw(r, s);
  EXPECT_EQ(draw(r, s), "");
  EXPECT_EQ(draw(r, s), "");
}

TEST(Renderer, LaterFramesSendOnlyTheChangedCellsThenTheCursor) {
  struct Cell {
    int row, col;
    uint8_t ch, attr;
  };
  struct Case {
    std::vector<Cell> cells;
    uint16_t cursor;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 0, ""},
           {{{2, 4, 'A', 0x07}, {2, 5, 'B', 0x07}, {10, 0, 'C', 0x07}},
            0,
            "\x1b[3;5HAB\x1b[11;1HC\x1b[1;1H"},
           {{}, 2 * 80 + 6, "\x1b[3;7H"},
           // SGR only where the attribute changes
           {{{0, 0, 'a', 0x1E}, {0, 1, 'b', 0x1E}, {0, 2, 'c', 0x07}},
            0,
            "\x1b[1;1H\x1b[0;1;33;44mab\x1b[0;37;40mc\x1b[1;1H"},
           // past the last column the terminal's cursor position is unknown
           {{{0, 79, 'x', 0x07}, {1, 0, 'y', 0x07}}, 0, "\x1b[1;80Hx\x1b[2;1Hy\x1b[1;1H"},
       }) {
    Renderer r;
    Screen s;
    // The first frame sends every cell; drawing it here leaves just the differences for the
    // comparison below.
    draw(r, s);
    for (const Cell& cell : c.cells) s.put(cell.row, cell.col, cell.ch, cell.attr);
    s.cursor = c.cursor;
    EXPECT_EQ(draw(r, s), c.out);
  }
}

// A 0x1B cell has to appear as an arrow: sent raw, it would start an escape sequence on the
// terminal. Byte 0 shows as a space. Without UTF-8 the arrow and the bullet become question marks
// and the box corner a plus.
TEST(Renderer, DataBytesShowAsGlyphs) {
  Renderer r;
  Screen s(1);
  draw(r, s);
  s.put(0, 0, 0x1B, 0x07);
  s.put(0, 1, 0x07, 0x07);
  s.put(0, 2, 0x00, 0x07);
  s.put(0, 3, 0xC9, 0x07);
  EXPECT_EQ(draw(r, s), "\x1b[1;1H\u2190\u2022 \u2554\x1b[1;1H");
  Renderer ascii;
  EXPECT_NE(draw(ascii, s, false).find("?? +"), std::string::npos);
}

TEST(Renderer, InvalidateAndAChangedGeometryRedrawEverything) {
  Renderer r;
  Screen s;
  draw(r, s);
  r.invalidate();
  Renderer fresh;
  // After invalidate the output must equal that of a renderer that has drawn nothing yet.
  EXPECT_EQ(draw(r, s), draw(fresh, s));
  EXPECT_EQ(draw(r, s), "");
  Screen mono(25, 0x07, true);
  EXPECT_EQ(draw(r, mono).rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  Screen shorter(24);
  EXPECT_EQ(draw(r, shorter).rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
}

TEST(Renderer, NothingIsDrawnPastTheEdgesOfASmallerTerminal) {
  Renderer r;
  Screen s(3);
  s.put(0, 69, 'a', 0x07);
  s.put(0, 70, 'B', 0x07);
  s.put(2, 0, 'C', 0x07);
  // Cell 235 is row 2, column 75, outside the 2 by 70 terminal. The cursor is held at the last row
  // and column there, which is sent as 2;70.
  s.cursor = 2 * 80 + 75;
  std::string out;
  EXPECT_TRUE(r.draw(s.frame(), true, out, 2, 70));
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m" + std::string(69, ' ') +
                     "a\x1b[2;1H" + std::string(70, ' ') + "\x1b[2;70H");
  // A later change outside is not sent; one inside is.
  s.put(2, 1, 'D', 0x07);
  s.put(1, 3, 'E', 0x07);
  out.clear();
  EXPECT_FALSE(r.draw(s.frame(), true, out, 2, 70));
  EXPECT_EQ(out, "\x1b[2;4HE\x1b[2;70H");
}

// In colour, 0x8C has bits 7 and 3 for blink and bold, and its foreground 4 becomes ANSI 1, hence
// 31. In monochrome the colour bits count only as the patterns for underline and reverse, so 0x11
// gives a plain reset.
TEST(Renderer, AttributesMapToSgrForColourAndMonochrome) {
  struct Case {
    uint8_t attr;
    bool mono;
    const char* sgr;
  };
  for (Case c : {// colour: PC colours back to ANSI, bit 3 bold, bit 7 blink
                 Case{0x07, false, "\x1b[0;37;40m"}, Case{0x70, false, "\x1b[0;30;47m"},
                 Case{0x1E, false, "\x1b[0;1;33;44m"}, Case{0x4F, false, "\x1b[0;1;37;41m"},
                 Case{0x8C, false, "\x1b[0;1;5;31;40m"}, Case{0x21, false, "\x1b[0;34;42m"},
                 Case{0x35, false, "\x1b[0;35;46m"}, Case{0x03, false, "\x1b[0;36;40m"},
                 // monochrome: the MDA rules
                 Case{0x07, true, "\x1b[0m"}, Case{0x0F, true, "\x1b[0;1m"},
                 Case{0x01, true, "\x1b[0;4m"}, Case{0x09, true, "\x1b[0;1;4m"},
                 Case{0x81, true, "\x1b[0;4;5m"}, Case{0x70, true, "\x1b[0;7m"},
                 Case{0xF0, true, "\x1b[0;5;7m"}, Case{0x78, true, "\x1b[0;1;7m"},
                 Case{0x87, true, "\x1b[0;5m"}, Case{0x11, true, "\x1b[0m"}})
    EXPECT_EQ(sgrfor(c.attr, c.mono), c.sgr)
        << std::hex << static_cast<int>(c.attr) << " mono " << c.mono;
  for (uint8_t a : {0x00, 0x08, 0x80, 0x88}) EXPECT_TRUE(invisiblemono(a));
  for (uint8_t a : {0x01, 0x07, 0x70, 0x10}) EXPECT_FALSE(invisiblemono(a));
}

// Attribute 0x00 maps to the same SGR as the 0x07 already in force, so the first blank comes
// without one. 0x88 still sends bold and blink, but its B is replaced by a space.
TEST(Renderer, InvisibleMonochromeCellsShowBlank) {
  Renderer r;
  Screen s(1, 0x07, true);
  draw(r, s);
  s.put(0, 0, 'A', 0x00);
  s.put(0, 1, 'B', 0x88);
  EXPECT_EQ(draw(r, s), "\x1b[1;1H \x1b[0;1;5m \x1b[1;1H");
}

}  // namespace
}  // namespace dlr
