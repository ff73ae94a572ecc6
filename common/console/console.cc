#include "common/console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/terminal/screenfit.h"

namespace dlr {

namespace {

constexpr unsigned RowBytes = 160;
constexpr unsigned CellsPerRow = 80;
// cursorOffset is 16 bits wide, so no more rows than it can address.
constexpr unsigned MaxRows = 0xFFFF / RowBytes;

/// Rows of the screen model, kept within what cursorOffset can address.
unsigned rowsof(const Console& con) { return std::clamp<unsigned>(con.screenRows, 1, MaxRows); }

unsigned cellsof(const Console& con) { return rowsof(con) * CellsPerRow; }

void pushshadow(Console& con);

uint16_t dosblank(const Console& con) { return static_cast<uint16_t>(con.dosAttr * 256 + 0x20); }

/// Sizes the video buffer for the rows in force, which follow the
/// terminal's. Rows that go are those below the cursor, else the top ones,
/// so that the cursor's row stays; new rows are blank. In a direct mode the
/// buffer is that mode's from now on.
void ensurevideo(Console& con) {
  int fit = con.host.display().screenrows(con.configRows);
  if (fit != con.fittedRows) {
    con.fittedRows = static_cast<uint16_t>(fit);
    con.screenRows = static_cast<uint16_t>(fit);
  }
  size_t want = static_cast<size_t>(rowsof(con)) * RowBytes;
  if (con.video.size() != want) {
    bool dos = con.modelMode == DosCallsScreen;
    unsigned cursorrow = dos ? con.dosRow : con.cursorOffset / RowBytes;
    int dropped = refitrows(con.video, static_cast<int>(rowsof(con)), static_cast<int>(cursorrow),
                            dos ? dosblank(con) : con.blankCell);
    unsigned row = std::min(cursorrow - static_cast<unsigned>(dropped), rowsof(con) - 1);
    if (dos) {
      con.dosRow = static_cast<uint16_t>(row);
    } else {
      unsigned column = con.cursorOffset % RowBytes;
      con.cursorOffset = static_cast<uint16_t>(row * RowBytes + column);
    }
    if (!directvideo(con)) pushshadow(con);  // the terminal's scrolling region follows the rows
  }
  if (directvideo(con)) con.modelMode = con.screenMode;
}

/// Sets cells [from, to) to the cell value, clipped to the buffer.
void fillcells(Console& con, unsigned from, unsigned to, uint16_t cell) {
  to = std::min(to, cellsof(con));
  if (from >= to) return;
  // Four cells at a time: a row is cleared at every line end on the bottom
  // row.
  const uint8_t pair[2] = {static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8)};
  uint8_t four[8];
  for (int i = 0; i < 8; ++i) four[i] = pair[i % 2];
  uint8_t* video = con.video.data();
  unsigned c = from;
  for (; c + 4 <= to; c += 4) std::memcpy(video + c * 2, four, 8);
  for (; c < to; ++c) std::memcpy(video + c * 2, pair, 2);
}

/// Block operations blank a snowy CGA around the fill or move.
void blockbegin(Console& con) {
  if (con.screenMode == ColourScreen && con.snowCheck) con.cgaModeControl = con.videoOffValue;
}

void blockend(Console& con) {
  if (con.screenMode == ColourScreen && con.snowCheck) con.cgaModeControl = con.videoOnValue;
}

/// Stores one cell at the cursor and advances it. Output that runs past the
/// last cell is dropped and the cursor stays just behind the screen.
void storecell(Console& con, char c, uint8_t attr) {
  unsigned cell = con.cursorOffset / 2u;
  if (cell >= cellsof(con)) {
    con.cursorOffset = static_cast<uint16_t>(cellsof(con) * 2);
    return;
  }
  con.video[cell * 2] = static_cast<uint8_t>(c);
  con.video[cell * 2 + 1] = attr;
  con.cursorOffset = static_cast<uint16_t>(con.cursorOffset + 2);
}

/// The direct-video frame of the buffer for the mode it was written in.
void drawframe(Console& con, uint16_t mode) {
  unsigned cell = con.cursorOffset / 2u;
  VideoFrame f;
  f.cells = con.video.data();
  f.rows = static_cast<int>(rowsof(con));
  f.cursorCell = static_cast<uint16_t>(std::min(cell, cellsof(con) - 1));
  f.monochrome = mode == MonochromeScreen;
  f.attribute = static_cast<uint8_t>(con.blankCell >> 8);
  con.host.display().frame(f);
}

// DOS-call mode. Every operation sends its bytes and draws the same on the
// shadow in `video`, as the 80 x screenRows screen of the DOS console shows
// them: the character in the 80th column takes the cursor on to the start
// of the next row, and a line end (or that wrap) on the bottom row scrolls
// the rows up. The host keeps the terminal's scrolling region on those
// rows, so that wider and taller terminals show what an 80 x 25 one does.

/// Hands the shadow to the display, which repaints from it when the
/// terminal was disturbed.
void pushshadow(Console& con) {
  VideoFrame f;
  f.cells = con.video.data();
  f.rows = static_cast<int>(rowsof(con));
  f.cursorCell = static_cast<uint16_t>(con.dosRow * CellsPerRow +
                                       std::min<unsigned>(con.dosColumn, CellsPerRow - 1));
  f.attribute = con.dosAttr;
  con.host.display().shadow(f);
}

/// Tells the display what the screen held before a clear of all of it.
void showclearing(Console& con) {
  ensurevideo(con);
  VideoFrame f;
  f.cells = con.video.data();
  f.rows = static_cast<int>(rowsof(con));
  f.monochrome = con.modelMode == MonochromeScreen;
  con.host.display().clearing(f);
}

/// DOS calls take the screen over. After a direct mode the terminal is
/// first brought to what the video buffer holds, whose cursor then goes on
/// as the shadow's.
void dosmodel(Console& con) {
  ensurevideo(con);
  if (con.modelMode == DosCallsScreen) return;
  drawframe(con, con.modelMode);
  unsigned cell = std::min(con.cursorOffset / 2u, cellsof(con) - 1);
  con.dosRow = static_cast<uint16_t>(cell / CellsPerRow);
  con.dosColumn = static_cast<uint16_t>(cell % CellsPerRow);
  con.modelMode = DosCallsScreen;
}

void doscursor(Console& con) {
  char seq[32];
  std::snprintf(seq, sizeof seq, "\x1b[%u;%uH", con.dosRow + 1u, con.dosColumn + 1u);
  con.host.display().control(seq);
}

/// The shadow's line end: column 0 of the next row, the rows scrolled up
/// when it is the bottom one.
void dosfeed(Console& con) {
  con.dosColumn = 0;
  if (con.dosRow + 1u < rowsof(con)) {
    ++con.dosRow;
    return;
  }
  std::memmove(con.video.data(), con.video.data() + RowBytes, (cellsof(con) - CellsPerRow) * 2);
  fillcells(con, cellsof(con) - CellsPerRow, cellsof(con), dosblank(con));
}

void doslineend(Console& con) {
  con.host.display().control("\r\n");
  dosfeed(con);
}

/// Data characters at the cursor, shown as glyphs; a full row wraps.
void doschars(Console& con, std::string_view chars) {
  while (!chars.empty()) {
    size_t n = std::min<size_t>(chars.size(), CellsPerRow - con.dosColumn);
    uint8_t* video = con.video.data() + (con.dosRow * CellsPerRow + con.dosColumn) * 2;
    const uint8_t attr = con.dosAttr;
    for (size_t i = 0; i < n; ++i) {
      video[i * 2] = static_cast<uint8_t>(chars[i]);
      video[i * 2 + 1] = attr;
    }
    con.host.display().rowtext(chars.substr(0, n), con.dosColumn);
    con.dosColumn = static_cast<uint16_t>(con.dosColumn + n);
    chars.remove_prefix(n);
    if (con.dosColumn >= CellsPerRow) {
      con.host.display().linewrap();
      dosfeed(con);
    }
  }
}

void tostream(Console& con, std::string_view bytes) {
  if (con.report) con.report->puttext(bytes);
}

/// DOS mode: runs of data characters as text, line ends as CR LF; with
/// `attrs` the highlight switches select attributes.
void dostext(Console& con, std::string_view text, bool attrs) {
  dosmodel(con);
  size_t start = 0;
  static_assert('\n' < ' ' && HighlightOn < ' ' && HighlightOff < ' ');
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (static_cast<uint8_t>(c) >= ' ') continue;
    bool special = c == '\n' || (attrs && (c == HighlightOn || c == HighlightOff));
    if (!special) continue;
    doschars(con, text.substr(start, i - start));
    start = i + 1;
    if (c == '\n')
      doslineend(con);
    else
      selectattr(con, c == HighlightOn ? 1 : 0);
  }
  doschars(con, text.substr(start));
}

/// Direct modes: the characters with `attr`, line ends as newline and, with
/// `attrs`, the highlight switches local to this call.
void directtext(Console& con, std::string_view text, uint8_t attr, bool attrs) {
  ensurevideo(con);
  makeroom(con, static_cast<unsigned>(text.size()));
  for (char c : text) {
    if (c == '\n')
      newline(con, 1);
    else if (attrs && c == HighlightOn)
      attr = con.highlightAttr;
    else if (attrs && c == HighlightOff)
      attr = con.currentAttr;
    else
      storecell(con, c, attr);
  }
}

/// outfield and outhifield on the screen and the stream.
void field(Console& con, int width, std::string_view text, int toScreen, bool high) {
  if (width <= 0) return;
  std::string_view shown = text.substr(0, std::min(text.size(), static_cast<size_t>(width)));
  if (!toScreen) {
    tostream(con, shown);
  } else if (directvideo(con)) {
    ensurevideo(con);
    makeroom(con, static_cast<unsigned>(width));
    uint8_t attr = high ? con.highlightAttr : con.currentAttr;
    for (char c : shown) storecell(con, c, attr);
  } else {
    dosmodel(con);
    if (high) selectattr(con, 1);
    doschars(con, shown);
    if (high) selectattr(con, 0);
  }
  int fill = width - static_cast<int>(shown.size());
  if (fill > 0) putspaces(con, static_cast<int16_t>(fill), toScreen);
}

}  // namespace

Console::Console(Host& h, ScreenSettings& s, ConsoleForm f)
    : host(h), settings(&s), form(f), report(&h.standardoutput()) {}

uint8_t colourMap(int ansi) {
  unsigned v = static_cast<unsigned>(ansi) & 7;
  return static_cast<uint8_t>((v & 2) | ((v & 1) << 2) | ((v & 4) >> 2));
}

void fitscreen(Console& con) {
  con.fittedRows = static_cast<uint16_t>(con.host.display().screenrows(con.configRows));
  con.screenRows = con.fittedRows;
}

void makeroom(Console& con, unsigned n) {
  if (!directvideo(con)) return;
  ensurevideo(con);
  unsigned cells = cellsof(con);
  if (con.cursorOffset / 2u + n < cells) return;
  blockbegin(con);
  std::memmove(con.video.data(), con.video.data() + RowBytes, (cells - CellsPerRow) * 2);
  fillcells(con, cells - CellsPerRow, cells, con.blankCell);
  blockend(con);
  con.cursorOffset =
      static_cast<uint16_t>(con.cursorOffset >= RowBytes ? con.cursorOffset - RowBytes : 0);
  con.promptOnScreen = false;
}

void clearscreen(Console& con, int toScreen) {
  if (!toScreen) return;
  con.promptOnScreen = false;
  con.messageBelowPrompt = false;
  showclearing(con);
  if (!directvideo(con)) {
    dosmodel(con);
    con.host.display().control("\x1b[H\x1b[2J");
    fillcells(con, 0, cellsof(con), dosblank(con));
    con.dosRow = con.dosColumn = 0;
    return;
  }
  ensurevideo(con);
  con.blankCell = static_cast<uint16_t>(con.currentAttr * 256 + 0x20);
  blockbegin(con);
  fillcells(con, 0, cellsof(con), con.blankCell);
  blockend(con);
  con.cursorOffset = 0;
}

void cleareol(Console& con, int toScreen) {
  if (!toScreen) return;
  if (!directvideo(con)) {
    dosmodel(con);
    con.host.display().control("\x1b[K");
    unsigned cell = con.dosRow * CellsPerRow + con.dosColumn;
    fillcells(con, cell, (con.dosRow + 1u) * CellsPerRow, dosblank(con));
    return;
  }
  ensurevideo(con);
  unsigned cell = con.cursorOffset / 2u;
  blockbegin(con);
  fillcells(con, cell, (cell / CellsPerRow + 1) * CellsPerRow, con.blankCell);
  blockend(con);
}

void placecursor(Console& con, int toScreen) {
  if (toScreen && directvideo(con)) {
    ensurevideo(con);
    unsigned cell = con.cursorOffset / 2u;
    con.crtcCursorHigh = static_cast<uint8_t>(cell >> 8);
    con.crtcCursorLow = static_cast<uint8_t>(cell & 0xFF);
    drawframe(con, con.screenMode);
  } else if (toScreen) {
    dosmodel(con);
    pushshadow(con);
  }
  con.host.display().flush();
}

void putspaces(Console& con, int16_t n, int toScreen) {
  if (n < 0) {
    if (!toScreen) return;
    unsigned back = static_cast<unsigned>(-n);
    if (!directvideo(con)) {
      dosmodel(con);
      con.host.display().control(std::string(back, '\b'));
      con.dosColumn = static_cast<uint16_t>(con.dosColumn > back ? con.dosColumn - back : 0);
      return;
    }
    // Never step back past the top-left cell.
    con.cursorOffset =
        static_cast<uint16_t>(con.cursorOffset >= back * 2 ? con.cursorOffset - back * 2 : 0);
    return;
  }
  if (!toScreen) {
    tostream(con, std::string(static_cast<size_t>(n), ' '));
  } else if (directvideo(con)) {
    ensurevideo(con);
    makeroom(con, static_cast<unsigned>(n));
    blockbegin(con);
    for (int16_t i = 0; i < n; ++i)
      storecell(con, static_cast<char>(con.blankCell & 0xFF),
                static_cast<uint8_t>(con.blankCell >> 8));
    blockend(con);
  } else {
    dosmodel(con);
    doschars(con, std::string(static_cast<size_t>(n), ' '));
  }
}

void outchar(Console& con, char c, int toScreen) {
  if (!toScreen) {
    tostream(con, std::string_view(&c, 1));
  } else if (directvideo(con)) {
    ensurevideo(con);
    makeroom(con, 1);
    storecell(con, c, con.currentAttr);
  } else {
    dosmodel(con);
    doschars(con, std::string_view(&c, 1));
  }
}

void outtext(Console& con, std::string_view text, int toScreen) {
  if (!toScreen)
    tostream(con, text);
  else if (directvideo(con))
    directtext(con, text, con.currentAttr, true);
  else
    dostext(con, text, true);
}

void outhitext(Console& con, std::string_view text) {
  if (directvideo(con)) {
    directtext(con, text, con.highlightAttr, false);
    return;
  }
  selectattr(con, 1);
  dostext(con, text, false);
  selectattr(con, 0);
}

void outfield(Console& con, int width, std::string_view text, int toScreen) {
  field(con, width, text, toScreen, false);
}

void outhifield(Console& con, int width, std::string_view text) {
  field(con, width, text, 1, true);
}

void outtextline(Console& con, std::string_view text, int toScreen) {
  outtext(con, text, toScreen);
  newline(con, toScreen);
}

int outlong(Console& con, int32_t value, int width, int toScreen) {
  int digits =
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "%ld", static_cast<long>(value));
  if (width - digits > 0)
    putspaces(con, static_cast<int16_t>(std::min(width - digits, 0x7FFF)), toScreen);
  outtext(con, con.messageBuffer, toScreen);
  return digits;
}

int outint(Console& con, int16_t value, int width, int toScreen) {
  return outlong(con, value, width, toScreen);
}

void newline(Console& con, int toScreen) {
  if (!toScreen) {
    tostream(con, "\n");
  } else if (directvideo(con)) {
    // A cursor left behind the screen by clipped output counts as on the
    // last row, so the line end still gives a fresh bottom row.
    unsigned row = std::min(con.cursorOffset / RowBytes, rowsof(con) - 1);
    con.cursorOffset = static_cast<uint16_t>((row + 1) * RowBytes);
    makeroom(con, 0);
  } else {
    dosmodel(con);
    doslineend(con);
  }
}

void linestart(Console& con) {
  if (directvideo(con)) {
    con.cursorOffset = static_cast<uint16_t>(con.cursorOffset / RowBytes * RowBytes);
    return;
  }
  dosmodel(con);
  con.host.display().control("\r");
  con.dosColumn = 0;
}

void movecursor(Console& con, int column, int row, int toScreen) {
  if (!toScreen) return;
  if (directvideo(con)) {
    long offset = static_cast<long>(row) * RowBytes + static_cast<long>(column) * 2;
    con.cursorOffset = static_cast<uint16_t>(std::clamp<long>(offset, 0, 0xFFFF));
    return;
  }
  // The screen has no cells beyond its last row and column: the cursor
  // stops there, as the 80 x 25 terminal's does.
  dosmodel(con);
  con.dosRow = static_cast<uint16_t>(std::clamp<long>(row, 0, rowsof(con) - 1));
  con.dosColumn = static_cast<uint16_t>(std::clamp<long>(column, 0, CellsPerRow - 1));
  doscursor(con);
}

void clearlines(Console& con, int first, int last) {
  last = std::min(last, static_cast<int>(rowsof(con)) - 1);
  for (int row = std::max(first, 0); row <= last; ++row) {
    movecursor(con, 0, row, 1);
    cleareol(con, 1);
  }
  movecursor(con, 0, first, 1);
}

void beep(Console& con) { con.host.display().control("\a"); }

void selectattr(Console& con, int entry) {
  if (entry < 0 || entry > 2) return;
  if (directvideo(con)) {
    const uint8_t attrs[] = {con.normalAttr, con.highlightAttr, con.statusAttr};
    con.currentAttr = attrs[entry];
    return;
  }
  const ScreenSettings& s = *con.settings;
  char seq[48];
  std::snprintf(seq, sizeof seq, "\x1b[%u;3%u;4%um",
                static_cast<unsigned>(static_cast<uint16_t>(s.colourStyle[entry])),
                static_cast<unsigned>(static_cast<uint16_t>(s.colourFore[entry])),
                static_cast<unsigned>(static_cast<uint16_t>(s.colourBack[entry])));
  con.host.display().control(seq);
  con.dosAttr = attrbyte(con, entry);
}

uint8_t attrbyte(const Console& con, int entry) {
  if (entry < 0 || entry > 3) return 0;
  const ScreenSettings& s = *con.settings;
  unsigned attr = colourMap(s.colourFore[entry]) + 16u * colourMap(s.colourBack[entry]);
  switch (s.colourStyle[entry]) {
    case 1:
      attr |= 0x08;
      break;
    case 2:
      attr |= 0x80;
      break;
    case 3:
      attr |= 0x88;
      break;
    default:
      break;
  }
  return static_cast<uint8_t>(attr);
}

void setvideoregs(Console& con, uint8_t modeControl, uint8_t colourSelect) {
  con.cgaColourSelect = colourSelect;
  con.cgaModeControl = modeControl;
}

void applycolours(Console& con, int announce) {
  con.normalAttr = con.currentAttr = attrbyte(con, 0);
  con.highlightAttr = attrbyte(con, 1);
  con.statusAttr = attrbyte(con, 2);
  con.blankCell = static_cast<uint16_t>(con.normalAttr * 256 + 0x20);
  if (con.screenMode == ColourScreen) {
    con.videoOnValue = static_cast<uint8_t>(0x2D - 4 * con.settings->colourWanted);
    setvideoregs(con, con.videoOnValue, static_cast<uint8_t>(attrbyte(con, 3) + 0x30));
  } else if (!directvideo(con) && announce == 1) {
    char seq[24];
    std::snprintf(seq, sizeof seq, "\x1b[=%uh",
                  static_cast<unsigned>(static_cast<uint16_t>(con.settings->colourWanted + 2)));
    con.host.display().control(seq);
  }
}

void showbanner(Console& con, std::string_view title, std::string_view date) {
  outtext(con, "\n\n", 1);
  outtext(con, title, 1);
  outtext(con, " \n", 1);
  outtext(con, date, 1);
  outtext(con, "\n\nStandard version for most MS/PC-DOS machines\n", 1);
}

void showmessage(Console& con, std::string_view text, int flags) {
  con.messageBelowPrompt = true;
  if (!(flags & MsgNoBeep)) beep(con);
  if (flags & MsgBottomRow)
    movecursor(con, 0, static_cast<int>(rowsof(con)) - 1, 1);
  else if (!(flags & MsgNoLineEnd))
    newline(con, 1);
  outhitext(con, text);
  cleareol(con, 1);
  if (flags & MsgNoWait) return;
  outhitext(con, " - hit any key");
  placecursor(con);
  // One key press is one key: the scan code of an extended key must not
  // come back as the next answer.
  if (readchar(con) == 0) readchar(con);
  if (con.form == ConsoleForm::Current && !(flags & MsgBottomRow)) newline(con, 1);
}

void trapcriticalerrors(Console& con) {
  if (con.form == ConsoleForm::Current) con.criticalErrorSeen = false;
}

void releasecriticalerrors(Console&) {}

}  // namespace dlr
