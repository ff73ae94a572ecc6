/*
 * Runs the Console's output calls against an in-memory host and checks what reaches the terminal,
 * the report stream and the model of the video buffer. In DOS-call mode the tests compare the
 * logged bytes in host.screen. In the direct modes text stays in con.video until placecursor, or a
 * switch back to DOS calls, draws a frame, so there they read the buffer and the cursor offset.
 * The byte logs grow across calls, so a test clears them before it compares a single step. Buffer
 * positions are computed for 25 rows of 160 bytes, a character byte followed by its attribute
 * byte.
 */
#include "common/console/console.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"
#include "tests/support/hosttest.h"

namespace dlr {
namespace {

// The default of configRows. It gives 2000 cells, and the scroll and clipping tests are worked out
// from that number.
constexpr int Rows = 25;

/// Video buffer bytes of the text in one attribute.
std::string cells(std::string_view text, uint8_t attr) {
  std::string out;
  for (char c : text) {
    out += c;
    out += static_cast<char>(attr);
  }
  return out;
}

// The report member gets nothing until a test points con.report at it; before that, toScreen 0
// output goes to the host's standard output.
struct ConsoleTest : HostConsoleTest<ScreenSettings> {
  MemoryStream report;

  /// Switches to a direct mode with the default colours, screen cleared.
  void directmode(uint16_t mode) {
    // The mode comes first because applycolours branches on it and touches the CGA registers only
    // in the colour mode. The clear comes last because it takes its blank cell from the
    // currentAttr that applycolours has just set.
    con.screenMode = mode;
    applycolours(con, 0);
    clearscreen(con, 1);
  }
  // Reads the model, not the terminal, so it serves DOS-call mode too, which keeps the same
  // buffer. The index is unchecked: some output must have sized con.video first.
  char ch(int row, int col) const {
    return static_cast<char>(con.video[static_cast<size_t>(row * 160 + col * 2)]);
  }
  uint8_t attr(int row, int col) const {
    return con.video[static_cast<size_t>(row * 160 + col * 2 + 1)];
  }
  // Columns run from `from` up to but not including `to`.
  std::string rowtext(int row, int from = 0, int to = 80) const {
    std::string s;
    for (int c = from; c < to; ++c) s += ch(row, c);
    return s;
  }
  // Takes the column first, like movecursor, whereas ch and attr take the row first.
  void at(int col, int row) { movecursor(con, col, row, 1); }
};

// A width of zero or below returns before anything is written. Plain fields in DOS-call mode send
// no attribute sequence, so the terminal bytes and the report can be held against the same
// expected text.
TEST_F(ConsoleTest, FieldsCutAtWidthOrFillWithSpaces) {
  struct Case {
    int width;
    std::string_view text;
    std::string_view out;
  } cases[] = {
      {5, "ABCDEFG", "ABCDE"}, {5, "AB", "AB   "}, {5, "ABCDE", "ABCDE"},
      {0, "AB", ""},           {-3, "AB", ""},
  };
  con.report = &report;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    report.data.clear();
    host.screen.bytes.clear();
    outfield(con, c.width, c.text, 0);
    EXPECT_EQ(report.data, c.out);
    outfield(con, c.width, c.text, 1);
    EXPECT_EQ(host.screen.bytes, c.out);
  }
}

// The highlight covers the text alone: field switches back to entry 0 before putspaces writes the
// fill, and in direct mode the fill uses blankCell. Four cells of two bytes leave the cursor at
// offset 8.
TEST_F(ConsoleTest, HighlightedFieldFillsInNormalAttribute) {
  outhifield(con, 4, "AB");
  EXPECT_EQ(host.screen.bytes, "\x1b[1;37;40mAB\x1b[0;37;40m  ");

  directmode(2);
  outhifield(con, 4, "AB");
  EXPECT_EQ(rowtext(0, 0, 4), "AB  ");
  EXPECT_EQ(attr(0, 1), 0x0F);
  EXPECT_EQ(attr(0, 2), 0x07);
  EXPECT_EQ(con.cursorOffset, 8);
}

// The width only pads and never cuts: 987 in width 2 comes out whole. The returned count includes
// a minus sign, so -42 gives 3, and -32768 gives 6 with one space of fill in width 7.
TEST_F(ConsoleTest, NumbersRightAlignedAndReturnDigitCount) {
  struct Case {
    int32_t value;
    int width;
    std::string_view out;
    int count;
  } cases[] = {
      {987, 2, "987", 3},
      {7, 4, "   7", 1},
      {-42, 5, "  -42", 3},
      {0, 0, "0", 1},
      {2147483647, 3, "2147483647", 10},
  };
  con.report = &report;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    report.data.clear();
    EXPECT_EQ(outlong(con, c.value, c.width, 0), c.count);
    EXPECT_EQ(report.data, c.out);
  }
  report.data.clear();
  EXPECT_EQ(outint(con, -32768, 7, 0), 6);
  EXPECT_EQ(report.data, " -32768");
}

// makeroom scrolls before the character is stored, as soon as cursor plus count reaches 2000. At
// cell 1999 one more makes 2000, so the rows move up, the offset drops from 3998 to 3838, Z lands
// in the last column of row 23 and the cursor ends at 3840, the start of the bottom row.
TEST_F(ConsoleTest, CharacterAtLastCellScrollsExactlyOneRow) {
  directmode(1);
  at(0, 0);
  outchar(con, 'X', 1);
  at(0, 1);
  outchar(con, 'Y', 1);
  at(79, Rows - 1);
  con.promptOnScreen = true;
  outchar(con, 'Z', 1);
  EXPECT_EQ(ch(0, 0), 'Y');
  EXPECT_EQ(ch(Rows - 2, 79), 'Z');
  EXPECT_EQ(rowtext(Rows - 1), std::string(80, ' '));
  EXPECT_EQ(con.cursorOffset, (Rows - 1) * 160);
  EXPECT_FALSE(con.promptOnScreen);

  // The last row has room again: no further scroll.
  con.promptOnScreen = true;
  outchar(con, 'W', 1);
  EXPECT_EQ(ch(Rows - 1, 0), 'W');
  EXPECT_EQ(ch(Rows - 2, 79), 'Z');
  EXPECT_TRUE(con.promptOnScreen);
}

// newline sets the offset to the start of the row after the cursor's, here 4000, and makeroom with
// a count of 0 then sees cell 2000 as past the end and scrolls.
TEST_F(ConsoleTest, LineEndOnLastRowScrollsAndTextCountsItsLineEnds) {
  directmode(2);
  at(0, Rows - 1);
  outtext(con, "ab", 1);
  newline(con, 1);
  EXPECT_EQ(rowtext(Rows - 2, 0, 2), "ab");
  EXPECT_EQ(con.cursorOffset, (Rows - 1) * 160);

  // Two characters and a line end from column 77 need cell 2000: one scroll
  // before writing, none more for the line end.
  at(77, Rows - 1);
  outtext(con, "cd\n", 1);
  EXPECT_EQ(rowtext(Rows - 3, 0, 2), "ab");
  EXPECT_EQ(rowtext(Rows - 2, 77, 79), "cd");
  EXPECT_EQ(con.cursorOffset, (Rows - 1) * 160);
}

// One makeroom call scrolls a single row, however long the text. From cell 1920 that leaves 160
// cells: 160 of the 300 characters are stored, 140 are dropped, and the cursor waits at 4000, just
// behind the buffer.
TEST_F(ConsoleTest, OverlongWriteIsClippedAtLastCell) {
  directmode(2);
  at(0, Rows - 1);
  outtext(con, std::string(300, 'q'), 1);
  EXPECT_EQ(rowtext(Rows - 2), std::string(80, 'q'));
  EXPECT_EQ(rowtext(Rows - 1), std::string(80, 'q'));
  EXPECT_EQ(con.video.size(), static_cast<size_t>(Rows * 160));
  EXPECT_EQ(con.cursorOffset, Rows * 160);
  // The next line end still gives a fresh bottom row.
  newline(con, 1);
  EXPECT_EQ(con.cursorOffset, (Rows - 1) * 160);
  EXPECT_EQ(rowtext(Rows - 1), std::string(80, ' '));
  outchar(con, 'r', 1);
  EXPECT_EQ(ch(Rows - 1, 0), 'r');
}

TEST_F(ConsoleTest, CursorAnywhereNeverWritesOutsideBuffer) {
  directmode(2);
  // Direct mode limits the cursor only to 16 bits, so this gives offset 64400, far outside the
  // 4000-byte buffer. Keeping writes inside is left to storecell and fillcells.
  at(200, 400);
  outchar(con, 'a', 1);
  cleareol(con, 1);
  putspaces(con, 3, 1);
  outfield(con, 10, "abc", 1);
  placecursor(con);
  EXPECT_LT(host.screen.lastcursor, Rows * 80);
  at(1, 0);
  putspaces(con, -300, 1);
  EXPECT_EQ(con.cursorOffset, 0);
  // The buffer follows a changed row count.
  con.screenRows = 10;
  outchar(con, 'b', 1);
  EXPECT_EQ(con.video.size(), 10u * 160);
  clearlines(con, 0, 25);
  EXPECT_EQ(con.cursorOffset, 0);
}

// The step back puts the cursor on the d, and the clear to the end of the line then removes it, so
// the screens show "  c". The report has no cursor: stepping back, clearing and moving write
// nothing there, and it keeps "cd".
TEST_F(ConsoleTest, SameCallsInTheThreeModes) {
  auto run = [this](int toScreen) {
    clearscreen(con, toScreen);
    outtext(con, "ab\n", toScreen);
    putspaces(con, 2, toScreen);
    outchar(con, 'c', toScreen);
    outchar(con, 'd', toScreen);
    putspaces(con, -1, toScreen);
    cleareol(con, toScreen);
    movecursor(con, 3, 2, toScreen);
    outint(con, 5, 2, toScreen);
    newline(con, toScreen);
  };

  run(1);
  EXPECT_EQ(host.screen.bytes,
            "\x1b[H\x1b[2J"
            "ab\r\n"
            "  cd\b\x1b[K\x1b[3;4H 5\r\n");
  EXPECT_EQ(host.screen.textbytes, "ab  cd 5");
  // DOS calls keep the same screen model as the direct modes below.
  EXPECT_EQ(rowtext(0, 0, 3), "ab ");
  EXPECT_EQ(rowtext(1, 0, 5), "  c  ");
  EXPECT_EQ(rowtext(2, 0, 6), "    5 ");
  EXPECT_EQ(con.dosRow * 80 + con.dosColumn, 3 * 80);

  con.report = &report;
  run(0);
  EXPECT_EQ(report.data, "ab\n  cd 5\n");

  directmode(2);
  std::string dosbytes = host.screen.bytes;
  // Moves the cursor off the top-left cell so that the run also proves that the clear brings it
  // home.
  con.cursorOffset = 2 * 160 + 20;
  run(1);
  EXPECT_EQ(host.screen.bytes, dosbytes);
  EXPECT_EQ(rowtext(0, 0, 3), "ab ");
  EXPECT_EQ(rowtext(1, 0, 5), "  c  ");
  EXPECT_EQ(rowtext(2, 0, 6), "    5 ");
  EXPECT_EQ(con.cursorOffset, 3 * 160);
}

// The 80th character fills the row and wraps at once, so the y opens row 1. Rows 2 to 24 then fill
// the screen, and the line end before "last" drops row 0 and moves the others up by one.
TEST_F(ConsoleTest, DosCallsWrapAFullRowAndScrollAtTheBottomAsTheScreenDoes) {
  std::string line(85, 'x');
  line[80] = 'y';
  outtext(con, line, 1);
  // The row is full after 80 characters: the next one starts the next row.
  EXPECT_EQ(host.screen.bytes, std::string(80, 'x') + "\r\ny" + std::string(4, 'x'));
  EXPECT_EQ(rowtext(1, 0, 6), "yxxxx ");
  for (int r = 2; r < Rows; ++r) outtext(con, "\nrow " + std::to_string(r), 1);
  outtext(con, "\nlast", 1);
  // The line end on the bottom row scrolled the rows up once.
  EXPECT_EQ(rowtext(0, 0, 6), "yxxxx ");
  EXPECT_EQ(rowtext(23, 0, 7), "row 24 ");
  EXPECT_EQ(rowtext(24, 0, 5), "last ");
  int shadows = host.screen.shadows;
  placecursor(con);
  EXPECT_EQ(host.screen.shadows, shadows + 1);
  EXPECT_EQ(host.screen.lastshadow, std::string(con.video.begin(), con.video.end()));
  EXPECT_EQ(host.screen.lastshadowcursor, 24 * 80 + 4);
}

// The wrap happens with the 80th character itself, not with the next one. The backspace therefore
// finds column 0 and stays there, and the clear works on row 1, leaving the z in the last column
// of row 0 alone.
TEST_F(ConsoleTest, DosCallsGoOnFromTheNextRowAfterTheEightiethCharacterAsTheDosConsoleDoes) {
  struct Case {
    const char* what;
    void (*op)(Console&);
    std::string bytes;  // after the 80 characters
    int row, column;
  } cases[] = {
      {"backspace", [](Console& c) { putspaces(c, -1, 1); }, "\b", 1, 0},
      {"clear to the end", [](Console& c) { cleareol(c, 1); }, "\x1b[K", 1, 0},
      // The line end leaves an empty row, as on DOS.
      {"line end", [](Console& c) { newline(c, 1); }, "\r\n", 2, 0},
  };
  for (bool terminal : {true, false}) {
    // Only the bytes sent for the wrap depend on this flag; the shadow's row and column must come
    // out the same either way.
    host.screen.terminal = terminal;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (terminal ? " on a terminal" : " to a file"));
      clearscreen(con, 1);
      host.screen.bytes.clear();
      outtext(con, std::string(80, 'z'), 1);
      c.op(con);
      // A terminal is moved on to the next row; a file gets only the bytes
      // written.
      EXPECT_EQ(host.screen.bytes, std::string(80, 'z') + (terminal ? "\r\n" : "") + c.bytes);
      EXPECT_EQ(con.dosRow, c.row);
      EXPECT_EQ(con.dosColumn, c.column);
      EXPECT_EQ(rowtext(0, 78, 80), "zz");
    }
  }
}

TEST_F(ConsoleTest, ScreenRowsFollowTheTerminalKeepingTheCursorsRow) {
  for (uint16_t mode : {DosCallsScreen, ColourScreen}) {
    SCOPED_TRACE(mode);
    // Undoes the 12 rows the previous mode ended with; at 0 the configured 25 apply, as the
    // assertion below confirms.
    host.screen.rows = 0;
    con.screenMode = mode;
    clearscreen(con, 1);
    for (int row = 0; row < Rows; ++row) {
      at(0, row);
      outtext(con, "row " + std::to_string(row), 1);
    }
    at(10, 20);
    placecursor(con);
    ASSERT_EQ(con.screenRows, 25);
    // DOS calls keep their cursor in dosRow and the direct modes in cursorOffset, so the same
    // checks need a different source for each.
    auto cursorrow = [&] { return mode == DosCallsScreen ? con.dosRow : con.cursorOffset / 160; };
    // Rows below the cursor go first.
    host.screen.rows = 21;
    placecursor(con);
    EXPECT_EQ(con.screenRows, 21);
    EXPECT_EQ(con.video.size(), 21u * 160);
    EXPECT_EQ(rowtext(0, 0, 6), "row 0 ");
    EXPECT_EQ(cursorrow(), 20);
    // Then the top rows, so that the cursor's row stays on the screen.
    host.screen.rows = 18;
    placecursor(con);
    EXPECT_EQ(con.screenRows, 18);
    // The 21 rows left end with the cursor's row 20. Fitting them into 18 drops three from the
    // top, so "row 3" comes first and the cursor goes from 20 to 17.
    EXPECT_EQ(rowtext(0, 0, 6), "row 3 ");
    EXPECT_EQ(rowtext(17, 0, 7), "row 20 ");
    EXPECT_EQ(cursorrow(), 17);
    // Rows that come back are blank; never more than the configured ones.
    host.screen.rows = 30;
    outchar(con, 'x', 1);
    EXPECT_EQ(con.screenRows, 25);
    EXPECT_EQ(rowtext(17, 0, 12), "row 20    x ");
    EXPECT_EQ(rowtext(24), std::string(80, ' '));
    // Lower than 16 rows the screen keeps 16.
    host.screen.rows = 12;
    placecursor(con);
    EXPECT_EQ(con.screenRows, 16);
    EXPECT_EQ(con.configRows, 25);
  }
}

TEST_F(ConsoleTest, AClearOfTheWholeScreenShowsTheDisplayWhatItHeld) {
  for (uint16_t mode : {DosCallsScreen, MonochromeScreen}) {
    con.screenMode = mode;
    clearscreen(con, 1);
    outtext(con, "Ready", 1);
    // Copied before the second clear blanks the buffer. The display has to be told while the old
    // contents are still there, which is why clearscreen calls showclearing before it fills any
    // cell.
    std::string held(con.video.begin(), con.video.end());
    clearscreen(con, 1);
    EXPECT_EQ(host.screen.lastcleared, held) << mode;
  }
}

// The sequence counts from 1 and puts the row first, so column 79, row 24 becomes 25;80. Positions
// outside the screen are clamped before the sequence is built, unlike in the direct modes, where
// only the offset is limited.
TEST_F(ConsoleTest, DosCallsMoveTheCursorNoFurtherThanTheScreen) {
  struct Case {
    int column, row;
    std::string bytes;
  } cases[] = {{0, 0, "\x1b[1;1H"},
               {79, 24, "\x1b[25;80H"},
               {100, 30, "\x1b[25;80H"},
               {-5, -1, "\x1b[1;1H"}};
  for (const Case& c : cases) {
    host.screen.bytes.clear();
    at(c.column, c.row);
    EXPECT_EQ(host.screen.bytes, c.bytes) << c.column << "," << c.row;
  }
}

TEST_F(ConsoleTest, SwitchesBetweenDosCallsAndDirectVideoKeepTheScreen) {
  applycolours(con, 0);
  outtext(con, "from DOS \fcalls\t\n", 1);
  con.screenMode = 2;
  // A switch to direct video keeps the buffer but does not carry dosRow and dosColumn over to
  // cursorOffset, so the test places the cursor itself.
  con.cursorOffset = 24 * 160;
  outtext(con, "direct", 1);
  placecursor(con);
  EXPECT_EQ(host.screen.lastframe.substr(0, 28), cells("from DOS ", 0x07) + cells("calls", 0x0F));
  EXPECT_EQ(rowtext(24, 0, 7), "direct ");

  // Back to DOS calls: the frame first shows what the buffer holds, then
  // DOS calls go on from its cursor.
  outtext(con, " more", 1);
  con.screenMode = 0;
  int frames = host.screen.frames;
  host.screen.bytes.clear();
  outtext(con, "!", 1);
  // The frame is drawn once, before the new text is handled, so it holds "direct more" without the
  // exclamation mark, which follows as an ordinary byte.
  EXPECT_EQ(host.screen.frames, frames + 1);
  EXPECT_EQ(host.screen.lastframe.substr(24 * 160, 22), cells("direct more", 0x07));
  EXPECT_EQ(host.screen.bytes, "!");
  EXPECT_EQ(rowtext(24, 0, 12), "direct more!");
  EXPECT_EQ(con.dosRow, 24);
  EXPECT_EQ(con.dosColumn, 12);
}

// The switch characters select attributes only on the screen; the report receives them unchanged.
TEST_F(ConsoleTest, HighlightSwitchesInText) {
  const std::string_view text = "a\fB\tc";
  outtext(con, text, 1);
  EXPECT_EQ(host.screen.bytes, "a\x1b[1;37;40mB\x1b[0;37;40mc");
  EXPECT_EQ(host.screen.textbytes, "aBc");

  con.report = &report;
  outtext(con, text, 0);
  EXPECT_EQ(report.data, text);

  directmode(2);
  outtext(con, text, 1);
  EXPECT_EQ(rowtext(0, 0, 3), "aBc");
  EXPECT_EQ(attr(0, 0), 0x07);
  EXPECT_EQ(attr(0, 1), 0x0F);
  EXPECT_EQ(attr(0, 2), 0x07);

  // Highlight-off returns to the attribute in force, and a highlight left on
  // ends with the call.
  selectattr(con, 2);
  outtext(con, "\fD\tE\fF", 1);
  outtext(con, "G", 1);
  EXPECT_EQ(rowtext(0, 3, 7), "DEFG");
  EXPECT_EQ(attr(0, 3), 0x0F);
  EXPECT_EQ(attr(0, 4), 0x70);
  EXPECT_EQ(attr(0, 5), 0x0F);
  EXPECT_EQ(attr(0, 6), 0x70);
}

// outhitext leaves the switches uninterpreted, so the form feed travels as a data character and is
// missing from controlbytes, while a newline still ends the line. Direct mode passes the highlight
// as an argument and so leaves currentAttr as it was.
TEST_F(ConsoleTest, HighlightedTextShowsControlBytesAsData) {
  outhitext(con, "a\fb\nc");
  EXPECT_EQ(host.screen.bytes, "\x1b[1;37;40ma\fb\r\nc\x1b[0;37;40m");
  EXPECT_EQ(host.screen.controlbytes, "\x1b[1;37;40m\r\n\x1b[0;37;40m");

  directmode(1);
  outhitext(con, "a\nb");
  EXPECT_EQ(ch(0, 0), 'a');
  EXPECT_EQ(ch(1, 0), 'b');
  EXPECT_EQ(attr(1, 0), 0x0F);
  EXPECT_EQ(con.currentAttr, 0x07);
}

TEST_F(ConsoleTest, SelectAttrWithDefaultColours) {
  struct Case {
    int entry;
    std::string_view sequence;
    uint8_t attr;
  } cases[] = {
      {0, "\x1b[0;37;40m", 0x07},
      {1, "\x1b[1;37;40m", 0x0F},
      {2, "\x1b[0;30;47m", 0x70},
  };
  // Fills normalAttr, highlightAttr and statusAttr, from which selectattr picks in direct mode; in
  // DOS-call mode it reads the settings instead.
  applycolours(con, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    con.screenMode = 0;
    host.screen.bytes.clear();
    selectattr(con, c.entry);
    EXPECT_EQ(host.screen.bytes, c.sequence);
    con.screenMode = 2;
    selectattr(con, c.entry);
    EXPECT_EQ(con.currentAttr, c.attr);
  }
  // Entry 3, the border, has an attribute byte but cannot be selected: selectattr ignores anything
  // outside 0 to 2, so the status attribute of the last case stays.
  selectattr(con, 3);
  EXPECT_EQ(con.currentAttr, 0x70);
  con.screenMode = 0;
  host.screen.bytes.clear();
  selectattr(con, 7);
  EXPECT_EQ(host.screen.bytes, "");
}

// Exchanging bits 0 and 2 turns ANSI 1 into 4 and 3 into 6. Foreground 1 on background 4 is thus 4
// + 16 * 1 = 0x14; bold adds 0x08, blink 0x80 and both 0x88. Styles outside 1 to 3, such as 5 and
// -1, add nothing.
TEST_F(ConsoleTest, AttributeBytesFromColourSettings) {
  const uint8_t map[] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(colourMap(c), map[c]) << c;

  EXPECT_EQ(attrbyte(con, 0), 0x07);
  EXPECT_EQ(attrbyte(con, 1), 0x0F);
  EXPECT_EQ(attrbyte(con, 2), 0x70);
  EXPECT_EQ(attrbyte(con, 3), 0x00);

  struct Case {
    int16_t style, fore, back;
    uint8_t attr;
  } cases[] = {
      {0, 1, 4, 0x14}, {1, 1, 4, 0x1C}, {2, 1, 4, 0x94},
      {3, 1, 4, 0x9C}, {5, 3, 6, 0x36}, {-1, 6, 3, 0x63},
  };
  for (const Case& c : cases) {
    cfg.colourStyle[1] = c.style;
    cfg.colourFore[1] = c.fore;
    cfg.colourBack[1] = c.back;
    EXPECT_EQ(attrbyte(con, 1), c.attr) << c.style << " " << c.fore << " " << c.back;
  }
}

// The highlight entry is foreground 3, mapped to 6, on background 1, mapped to 4, with the default
// bold style: 0x46 plus 0x08 is 0x4E. With colourWanted 1 the announced sequence carries 1 + 2 =
// 3, and the mode control value is 0x2D - 4 = 0x29. Monochrome mode sends no sequence and sets no
// register.
TEST_F(ConsoleTest, ApplyColoursByMode) {
  cfg.colourFore = {2, 3, 4, 1};
  cfg.colourBack = {0, 1, 7, 0};
  cfg.colourWanted = 1;

  con.screenMode = 0;
  applycolours(con, 0);
  EXPECT_EQ(host.screen.bytes, "");
  applycolours(con, 1);
  EXPECT_EQ(host.screen.bytes, "\x1b[=3h");
  EXPECT_EQ(con.normalAttr, 0x02);
  EXPECT_EQ(con.currentAttr, 0x02);
  EXPECT_EQ(con.highlightAttr, 0x4E);
  EXPECT_EQ(con.statusAttr, 0x71);
  EXPECT_EQ(con.blankCell, 0x0220);

  host.screen.bytes.clear();
  con.screenMode = 1;
  applycolours(con, 1);
  EXPECT_EQ(host.screen.bytes, "");
  EXPECT_EQ(con.cgaModeControl, 0);
  EXPECT_EQ(con.videoOnValue, 0x2D);

  con.screenMode = 2;
  applycolours(con, 1);
  EXPECT_EQ(host.screen.bytes, "");
  EXPECT_EQ(con.videoOnValue, 0x29);
  EXPECT_EQ(con.cgaModeControl, 0x29);
  EXPECT_EQ(con.cgaColourSelect, 0x34);  // border red, plus 0x30

  cfg.colourWanted = 0;
  applycolours(con, 0);
  EXPECT_EQ(con.cgaModeControl, 0x2D);
}

TEST_F(ConsoleTest, SnowAvoidanceLeavesDisplayOnAfterBlockWrites) {
  con.snowCheck = 1;
  directmode(2);
  // Zeroed so that finding videoOnValue afterwards proves that the block operation wrote the
  // register and ended with the display on.
  con.cgaModeControl = 0;
  cleareol(con, 1);
  EXPECT_EQ(con.cgaModeControl, con.videoOnValue);
  con.cgaModeControl = 0;
  outchar(con, 'a', 1);  // a single-cell store touches no register
  EXPECT_EQ(con.cgaModeControl, 0);
}

// The clear makes its blank cell from the attribute in force, here status 0x70, and keeps it in
// blankCell, so later fills and scrolled-in rows use it too.
TEST_F(ConsoleTest, ClearScreenInDirectModeTakesCurrentAttribute) {
  directmode(2);
  outtext(con, "hello", 1);
  con.promptOnScreen = con.messageBelowPrompt = true;
  selectattr(con, 2);
  clearscreen(con, 1);
  EXPECT_EQ(con.blankCell, 0x7020);
  EXPECT_EQ(rowtext(0, 0, 5), "     ");
  EXPECT_EQ(attr(Rows - 1, 79), 0x70);
  EXPECT_EQ(con.cursorOffset, 0);
  EXPECT_FALSE(con.promptOnScreen);
  EXPECT_FALSE(con.messageBelowPrompt);

  // The stream form does nothing at all.
  con.promptOnScreen = true;
  clearscreen(con, 0);
  EXPECT_TRUE(con.promptOnScreen);
}

// Asking for row 25 is cut to the last row, 24. After the last row is cleared the cursor returns
// to the first one, hence the closing move to 23;1.
TEST_F(ConsoleTest, ClearLinesStopsAtLastRow) {
  clearlines(con, 22, Rows);
  EXPECT_EQ(host.screen.bytes, "\x1b[23;1H\x1b[K\x1b[24;1H\x1b[K\x1b[25;1H\x1b[K\x1b[23;1H");

  directmode(1);
  for (int r = 20; r < Rows; ++r) {
    at(5, r);
    outchar(con, 'x', 1);
  }
  clearlines(con, 22, Rows);
  EXPECT_EQ(ch(21, 5), 'x');
  EXPECT_EQ(ch(22, 5), ' ');
  EXPECT_EQ(ch(Rows - 1, 5), ' ');
  EXPECT_EQ(con.cursorOffset, 22 * 160);
}

TEST_F(ConsoleTest, LineStartAndCursorPlacement) {
  linestart(con);
  placecursor(con);
  EXPECT_EQ(host.screen.bytes, "\r");
  EXPECT_EQ(host.screen.frames, 0);
  EXPECT_GT(host.screen.flushes, 0);

  directmode(1);
  at(7, 3);
  linestart(con);
  EXPECT_EQ(con.cursorOffset, 3 * 160);
  at(45, 20);
  outchar(con, 'k', 1);
  placecursor(con);
  // Writing k in column 45 moves the cursor to 46, which makes cell 1646, or 0x66E: 0x06 in the
  // high register and 0x6E in the low one. The character itself sits at byte 90 of its row.
  unsigned cell = 20 * 80 + 46;
  EXPECT_EQ(con.crtcCursorHigh, cell >> 8);
  EXPECT_EQ(con.crtcCursorLow, cell & 0xFF);
  EXPECT_EQ(host.screen.frames, 1);
  EXPECT_EQ(host.screen.lastcursor, cell);
  EXPECT_EQ(host.screen.lastframe[20 * 160 + 90], 'k');
}

TEST_F(ConsoleTest, BeepGoesOutAsControlInEveryMode) {
  beep(con);
  directmode(2);
  beep(con);
  EXPECT_EQ(host.screen.controlbytes, "\a\a");
}

// The order is beep, line end or bottom row, text, clear to the end of the line, then the key
// prompt. MsgBottomRow wins over MsgNoLineEnd, and it also suppresses the line end after the key,
// which the Early form never writes.
TEST_F(ConsoleTest, MessageFlagBits) {
  const std::string hi = "\x1b[1;37;40m", lo = "\x1b[0;37;40m";
  struct Case {
    int flags;
    ConsoleForm form;
    std::string out;
    size_t keys;
  } cases[] = {
      {0, ConsoleForm::Current,
       "\a\r\n" + hi + "Oops" + lo + "\x1b[K" + hi + " - hit any key" + lo + "\r\n", 1},
      {0, ConsoleForm::Early, "\a\r\n" + hi + "Oops" + lo + "\x1b[K" + hi + " - hit any key" + lo,
       1},
      {MsgNoBeep | MsgNoWait, ConsoleForm::Current, "\r\n" + hi + "Oops" + lo + "\x1b[K", 0},
      {MsgNoLineEnd | MsgNoWait, ConsoleForm::Current, "\a" + hi + "Oops" + lo + "\x1b[K", 0},
      {MsgBottomRow | MsgNoBeep, ConsoleForm::Current,
       "\x1b[25;1H" + hi + "Oops" + lo + "\x1b[K" + hi + " - hit any key" + lo, 1},
      {MsgBottomRow | MsgNoLineEnd | MsgNoWait, ConsoleForm::Current,
       "\a\x1b[25;1H" + hi + "Oops" + lo + "\x1b[K", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // A new host per case starts with an empty byte log and no keys read, so both can be compared
    // from zero.
    MemoryHost h;
    Console cn(h, cfg, c.form);
    h.keys.script = "x";
    showmessage(cn, "Oops", c.flags);
    EXPECT_EQ(h.screen.bytes, c.out);
    EXPECT_EQ(h.keys.pos, c.keys);
    EXPECT_TRUE(cn.messageBelowPrompt);
  }
}

TEST_F(ConsoleTest, MessageKeyWaitTakesAnExtendedKeyWhole) {
  // An arrow at " - hit any key" is one key: its scan code (0x48, 'H') must
  // not come back as the next answer.
  for (ConsoleForm form : {ConsoleForm::Current, ConsoleForm::Early}) {
    MemoryHost h;
    Console cn(h, cfg, form);
    // The explicit length is needed because the script begins with a zero byte, at which a plain C
    // string would end.
    h.keys.script = std::string("\0\x48", 2) + "y";
    showmessage(cn, "Oops", MsgNoBeep);
    EXPECT_EQ(h.keys.pos, 2u);
    EXPECT_EQ(getkey(cn), 'y');
  }
}

// The message is a view into the Console's own buffer, so nothing showmessage calls before the
// text is out may write to messageBuffer, as outlong does.
TEST_F(ConsoleTest, MessageFromMessageBufferSurvivesCursorMove) {
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "Error reading drive %c:", 'A');
  showmessage(con, con.messageBuffer, MsgBottomRow | MsgNoBeep | MsgNoWait);
  EXPECT_EQ(host.screen.textbytes, "Error reading drive A:");
}

TEST_F(ConsoleTest, MessageInDirectModeIsOnScreenWhileWaiting) {
  directmode(2);
  host.keys.script = " ";
  showmessage(con, "Done", MsgNoBeep);
  // placecursor draws the one frame before the key is read; the line end after the key changes
  // only the buffer. The opening line end puts the text on row 1, from byte 160, and its 18
  // characters leave the cursor in cell 98.
  EXPECT_EQ(host.screen.frames, 1);
  std::string cells;
  for (char c : std::string_view("Done - hit any key")) cells += {c, '\x0f'};
  EXPECT_EQ(host.screen.lastframe.substr(160, cells.size()), cells);
  EXPECT_EQ(host.screen.lastcursor, 80 + 18);
  EXPECT_EQ(con.cursorOffset, 2 * 160);
}

// Trapping clears the flag in the Current form only, and releasing leaves it alone, so a caller
// can still read it afterwards.
TEST_F(ConsoleTest, CriticalErrorTrapOnlyInCurrentForm) {
  con.criticalErrorSeen = true;
  trapcriticalerrors(con);
  EXPECT_FALSE(con.criticalErrorSeen);
  con.criticalErrorSeen = true;
  releasecriticalerrors(con);
  EXPECT_TRUE(con.criticalErrorSeen);

  Console early(host, cfg, ConsoleForm::Early);
  early.criticalErrorSeen = true;
  trapcriticalerrors(early);
  EXPECT_TRUE(early.criticalErrorSeen);
}

}  // namespace
}  // namespace dlr
