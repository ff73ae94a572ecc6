/*
 * Turns a video buffer of character and attribute pairs into the terminal bytes that update the
 * screen. Renderer::draw compares each cell with the copy kept from earlier frames, and sends a
 * cursor move only when the terminal's cursor is elsewhere and an attribute sequence from sgrfor
 * only when it differs from the last one. The output is appended to the caller's string, so the
 * kept state holds only if those bytes reach the terminal in order.
 */
#include "common/terminal/renderer.h"

#include <algorithm>

#include "common/util/cp437.h"

namespace dlr {

namespace {

constexpr int Columns = 80;
constexpr int RowBytes = Columns * 2;

// PC colour code to ANSI colour number: red and blue trade places.
int ansicolour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void movecursorto(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

bool invisiblemono(uint8_t attr) { return (attr & 0x77) == 0; }

// Each sequence starts with 0 and so depends on nothing set before. Colour 0x1E gives 0;1;33;44:
// bit 3 is bold, foreground 6 becomes 3 and background 1 becomes 4.
std::string sgrfor(uint8_t attr, bool monochrome) {
  std::string s = "\x1b[0";
  if (attr & 0x08) s += ";1";
  if (monochrome) {
    if ((attr & 0x77) == 0x01) s += ";4";
    if (attr & 0x80) s += ";5";
    if ((attr & 0x77) == 0x70) s += ";7";
  } else {
    if (attr & 0x80) s += ";5";
    s += ";3" + std::to_string(ansicolour(attr & 7));
    s += ";4" + std::to_string(ansicolour((attr >> 4) & 7));
  }
  return s + "m";
}

bool Renderer::draw(const VideoFrame& f, bool utf8, std::string& out, int rows, int columns) {
  if (!f.cells || f.rows <= 0) return false;
  size_t size = static_cast<size_t>(f.rows) * RowBytes;
  bool full = !valid || f.rows != framerows || f.monochrome != monochrome;
  if (full) {
    // Attributes are reset before the clear, because many terminals erase in the current
    // background colour.
    out += "\x1b[0m\x1b[H\x1b[2J";
    sgrsent = false;
    shown.assign(size, 0);
    framerows = f.rows;
    monochrome = f.monochrome;
  }
  int lastrow = rows > 0 ? std::min(rows, f.rows) : f.rows;
  int lastcol = columns > 0 ? std::min(columns, Columns) : Columns;
  bool sent = false;
  int atrow = -1, atcol = -1;  // where the terminal cursor is; -1 unknown
  for (int row = 0; row < lastrow; ++row) {
    for (int col = 0; col < lastcol; ++col) {
      size_t i = static_cast<size_t>(row) * RowBytes + static_cast<size_t>(col) * 2;
      uint8_t ch = f.cells[i], attr = f.cells[i + 1];
      if (!full && shown[i] == ch && shown[i + 1] == attr) continue;
      // The buffer's own values are kept, before a NUL or an invisible cell is turned into a
      // blank; otherwise such a cell would look changed in each frame.
      shown[i] = ch;
      shown[i + 1] = attr;
      if (row != atrow || col != atcol) movecursorto(out, row, col);
      std::string want = sgrfor(attr, f.monochrome);
      if (!sgrsent || want != sgr) {
        out += want;
        sgr = want;
        sgrsent = true;
      }
      if (ch == 0 || (f.monochrome && invisiblemono(attr))) ch = ' ';
      appendglyph(out, ch, utf8);
      sent = true;
      // Past the last column the terminal's cursor waits to wrap: its
      // position is no longer known.
      atrow = row;
      atcol = col + 1 < lastcol ? col + 1 : -1;
    }
  }
  if (sent || full || f.cursorCell != cursor) {
    int row = f.cursorCell / Columns, col = f.cursorCell % Columns;
    movecursorto(out, std::min(row, lastrow - 1), std::min(col, lastcol - 1));
    cursor = f.cursorCell;
  }
  valid = true;
  return full;
}

}  // namespace dlr
