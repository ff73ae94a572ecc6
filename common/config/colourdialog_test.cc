/*
 * Drives colourdialog through a fake host: a script of keys goes in, and the tests read back the
 * video buffer, the bytes sent by DOS calls, the adapter values and the settings in cfg. Screen
 * mode 0 means DOS calls, 1 monochrome and 2 colour direct video; it decides where output is
 * looked for, whether the colour question takes a key first and whether there is a border row.
 * Scripts ending in Enter let the dialog return. Scripts without it run dry at the next key
 * request, which throws FakeExit and leaves screen and cursor as they stood during the wait.
 */
#include "common/config/colourdialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

// An extended key arrives as a zero byte and then its scan code. The length 2 must be given,
// because a view built from the bare literal would stop at the leading zero and be empty.
constexpr std::string_view Right = std::string_view("\0M", 2);
constexpr std::string_view Left = std::string_view("\0K", 2);
constexpr std::string_view Down = std::string_view("\0P", 2);
constexpr std::string_view Up = std::string_view("\0H", 2);
constexpr std::string_view Home = std::string_view("\0G", 2);

// Appends by the length of each view, so the zero bytes inside the extended keys survive into the
// script.
std::string sequence(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (std::string_view p : parts) all += p;
  return all;
}

struct ColourDialogTest : HostConsoleTest<ScreenSettings> {
  void SetUp() override { applycolours(con, 0); }

  /// Puts the console in a mode and runs the dialog on the keys (the
  /// colour question answered no where it is asked); every key is read.
  void run(uint16_t mode, const std::string& k) {
    con.screenMode = mode;
    // Monochrome asks no colour question, so an "n" typed there would reach the grid as an unknown
    // key and add a beep.
    host.keys.type((mode == 1 ? "" : "n") + k);
    // Dropping earlier output lets a test call run several times and search or count in the last
    // run alone.
    host.screen.bytes.clear();
    host.screen.controlbytes.clear();
    colourdialog(con);
    // Keys left over would mean that the dialog returned before the final Enter.
    EXPECT_EQ(host.keys.pos, host.keys.script.size());
  }
  // A screen row takes 160 bytes, the character at the even offset and its attribute at the odd
  // one. Trailing blanks are cut; for a blank row find_last_not_of gives npos, and npos + 1 is 0,
  // so the result is empty.
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < 80; ++c)
      text.push_back(static_cast<char>(con.video[static_cast<size_t>(r * 160 + c * 2)]));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  uint8_t attr(int r, int c) const { return con.video[static_cast<size_t>(r * 160 + c * 2 + 1)]; }
};

TEST_F(ColourDialogTest, LayoutInColourDirectVideo) {
  run(2, "\r");
  EXPECT_EQ(row(0), "Use + and - keys to cycle forward and backward through colors,");
  EXPECT_EQ(row(1), "cursor arrow keys to select which item is to be changed, and ENTER");
  EXPECT_EQ(row(2), "when done.  On a monochrome system, blue on black will give underline.");
  EXPECT_EQ(row(5), std::string(19, ' ') + "Attribute   Foreground  Background");
  // The label is 13 characters long and is padded to column 19; the values then start at columns
  // 19, 31 and 43.
  EXPECT_EQ(row(7), "  Normal text      none        white       black");
  EXPECT_EQ(row(8), "  Highlights       bold        white       black");
  EXPECT_EQ(row(9), "  Status info      none        black       white");
  EXPECT_EQ(row(10), "  Border color     none        black");
  EXPECT_EQ(row(11), "");
  // Labels in their own attribute, everything else normal.
  for (int c = 0; c < 13; ++c) {
    // Column 12 is the last one that lies inside the label on all three rows, as the shortest
    // label has 13 characters.
    EXPECT_EQ(attr(7, c), con.normalAttr);
    EXPECT_EQ(attr(8, c), con.highlightAttr);
    EXPECT_EQ(attr(9, c), con.statusAttr);
  }
  // The longest labels end at column 14, so from column 15 on the same check holds for all four
  // rows.
  for (int r = 7; r <= 10; ++r)
    for (int c = 15; c < 50; ++c) EXPECT_EQ(attr(r, c), con.normalAttr) << r << "," << c;
  // The border colour is no attribute in the buffer; redraw sends it to the adapter, so it is
  // checked there.
  EXPECT_EQ(con.cgaColourSelect, attrbyte(con, 3) + 48);
  EXPECT_EQ(con.cgaModeControl, con.videoOnValue);
  EXPECT_EQ(con.cursorOffset, 12 * 160);  // Enter leaves at column 0 of row 12
}

TEST_F(ColourDialogTest, ThreeRowsWithoutColourDirectVideo) {
  run(1, "\r");
  EXPECT_EQ(row(9), "  Status info      none        black       white");
  EXPECT_EQ(row(10), "");

  // With DOS calls the rows are looked for in the byte stream, where cursor moves and attributes
  // are ANSI sequences. These count from 1, so row 7, column 0 goes out as ESC [8;1H.
  run(0, "\r");
  EXPECT_NE(host.screen.bytes.find("Do you want color? "), std::string::npos);
  std::string b = host.screen.bytes;
  EXPECT_EQ(b.find("Border color"), std::string::npos);
  // Each label in its row's attribute, then back to normal.
  EXPECT_NE(
      b.find(
          "\x1b[8;1H\x1b[0;37;40m  Normal text\x1b[0;37;40m      none        white       black  "),
      std::string::npos);
  // The label is 15 characters long, which leaves four spaces before the value column, and they
  // already have the normal attribute.
  EXPECT_NE(b.find("\x1b[1;37;40m  Highlights   \x1b[0;37;40m    bold"), std::string::npos);
  EXPECT_NE(b.find("\x1b[0;30;47m  Status info  \x1b[0;37;40m    none"), std::string::npos);
}

TEST_F(ColourDialogTest, ColourQuestion) {
  // Monochrome asks nothing: its Enter already leaves the dialog.
  struct Case {
    uint16_t mode;
    std::string answer;
    int16_t wanted;
  } cases[] = {
      {0, "y", 1},
      {0, "n", 0},
      {2, "y", 1},
      {1, "", 0},
  };
  // The dialog is called directly because run would always answer no.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    cfg.colourWanted = 0;
    con.screenMode = c.mode;
    host.keys.type(c.answer + "\r");
    host.screen.bytes.clear();
    colourdialog(con);
    EXPECT_EQ(host.keys.pos, host.keys.script.size());
    EXPECT_EQ(cfg.colourWanted, c.wanted);
    if (c.mode == 0) {
      // The N is the current answer offered with the question, not the key typed: it is expected
      // in the "y" case too, since colourWanted starts at 0.
      EXPECT_NE(host.screen.bytes.find("Do you want color? N"), std::string::npos);
      // The answer takes effect at once: ANSI mode 3 is 80-column text in colour, mode 2 the same
      // without it.
      EXPECT_NE(host.screen.bytes.find(c.wanted ? "\x1b[=3h" : "\x1b[=2h"), std::string::npos);
    }
    if (c.mode == 2) {
      EXPECT_EQ(con.videoOnValue, 0x29);
    }
  }
}

// Besides plain steps the table covers the missing border background cell. From the status
// background, Down first reaches row 3, column 2, where there is no cell, and the repeated step
// wraps to row 0, so "+" changes colourBack[0].
TEST_F(ColourDialogTest, KeysMoveAndChangeAsTheTableSays) {
  using Change = std::function<void(ScreenSettings&)>;
  struct Case {
    const char* what;
    uint16_t mode;
    std::string keys;
    // Turns a default record into the expected one. An empty body means that the keys end on the
    // starting values, as with "++++", which takes a style through 1, 2 and 3 back to 0.
    Change change;
  } cases[] = {
      {"+ on the first style", 2, "+", [](ScreenSettings& e) { e.colourStyle[0] = 1; }},
      {"- wraps a style to 3", 2, "-", [](ScreenSettings& e) { e.colourStyle[0] = 3; }},
      {"+ wraps a style from 3 to 0", 2, "++++", [](ScreenSettings&) {}},
      {"+ wraps a colour from 7 to 0", 2, sequence({Right, "+"}),
       [](ScreenSettings& e) { e.colourFore[0] = 0; }},
      {"- wraps a colour to 7", 2, sequence({Right, Right, "-"}),
       [](ScreenSettings& e) { e.colourBack[0] = 7; }},
      {"- on black gives white, monochrome", 1, sequence({Down, Down, Right, "-"}),
       [](ScreenSettings& e) { e.colourFore[2] = 7; }},
      {"Right wraps from the last column", 2, sequence({Right, Right, Right, "+"}),
       [](ScreenSettings& e) { e.colourStyle[0] = 1; }},
      {"Left wraps to the last column", 0, sequence({Left, "+"}),
       [](ScreenSettings& e) { e.colourBack[0] = 1; }},
      {"Down", 0, sequence({Down, "+"}), [](ScreenSettings& e) { e.colourStyle[1] = 2; }},
      {"Up wraps to the border row", 2, sequence({Up, "+"}),
       [](ScreenSettings& e) { e.colourStyle[3] = 1; }},
      {"Up wraps to the status row without border", 1, sequence({Up, "+"}),
       [](ScreenSettings& e) { e.colourStyle[2] = 1; }},
      {"Down wraps after the border row", 2, sequence({Down, Down, Down, Down, "+"}),
       [](ScreenSettings& e) { e.colourStyle[0] = 1; }},
      {"Down wraps after the status row", 0, sequence({Down, Down, Down, "+"}),
       [](ScreenSettings& e) { e.colourStyle[0] = 1; }},
      {"Down from the status background skips the border's", 2,
       sequence({Down, Down, Right, Right, Down, "+"}),
       [](ScreenSettings& e) { e.colourBack[0] = 1; }},
      {"Up from the first background skips the border's", 2, sequence({Right, Right, Up, "+"}),
       [](ScreenSettings& e) { e.colourBack[2] = 0; }},
      {"Right from the border foreground goes to its style", 2, sequence({Up, Right, Right, "+"}),
       [](ScreenSettings& e) { e.colourStyle[3] = 1; }},
      {"Left from the border style goes to its foreground", 2, sequence({Up, Left, "+"}),
       [](ScreenSettings& e) { e.colourFore[3] = 1; }},
      {"the border style alternates none and bold", 2, sequence({Up, "++"}),
       [](ScreenSettings&) {}},
      {"Home goes back to the first style", 2, sequence({Down, Right, Home, "+"}),
       [](ScreenSettings& e) { e.colourStyle[0] = 1; }},
      {"other keys change nothing", 2, "x", [](ScreenSettings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cfg = ScreenSettings{};
    ScreenSettings want;
    c.change(want);
    run(c.mode, c.keys + "\r");
    // Comparing whole arrays also catches a key that changed some cell other than the selected
    // one.
    EXPECT_EQ(cfg.colourStyle, want.colourStyle);
    EXPECT_EQ(cfg.colourFore, want.colourFore);
    EXPECT_EQ(cfg.colourBack, want.colourBack);
  }
  // "x" beeps; the arrows do not.
  run(2, "x\r");
  EXPECT_EQ(std::count(host.screen.controlbytes.begin(), host.screen.controlbytes.end(), '\a'), 1);
  run(2, sequence({Right, Left, Up, Down, Home, "\r"}));
  EXPECT_EQ(std::count(host.screen.controlbytes.begin(), host.screen.controlbytes.end(), '\a'), 0);
}

TEST_F(ColourDialogTest, KeysAreTakenByCharacterCodeOrScanCodeAlone) {
  // The dialog acts on one byte: a letter whose code equals an arrow's or
  // Home's scan code is that key, and Alt+X (scan 0x2D) is "-". Each case
  // ends while the next key is awaited, so the cursor shows the cell.
  using Change = std::function<void(ScreenSettings&)>;
  // The length is needed here too because of the leading zero. Alt+M has scan code 0x32, the
  // character "2", which is no key of the dialog and so beeps.
  const std::string altX = std::string("\0\x2D", 2), altM = std::string("\0\x32", 2);
  struct Case {
    std::string keys;
    int row, column;  // the selected cell afterwards
    Change change;
    int beeps;
  } cases[] = {
      {"M", 0, 1, [](ScreenSettings&) {}, 0},
      {"M+", 0, 1, [](ScreenSettings& e) { e.colourFore[0] = 0; }, 0},
      {"K", 0, 2, [](ScreenSettings&) {}, 0},
      {"P+", 1, 0, [](ScreenSettings& e) { e.colourStyle[1] = 2; }, 0},
      {"H", 3, 0, [](ScreenSettings&) {}, 0},
      {"PMG+", 0, 0, [](ScreenSettings& e) { e.colourStyle[0] = 1; }, 0},
      {altX, 0, 0, [](ScreenSettings& e) { e.colourStyle[0] = 3; }, 0},
      {"M" + altX, 0, 1, [](ScreenSettings& e) { e.colourFore[0] = 6; }, 0},
      // Lower case letters, other capitals and other Alt keys are no keys.
      {"mkphg", 0, 0, [](ScreenSettings&) {}, 5},
      {"NL" + altM, 0, 0, [](ScreenSettings&) {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    cfg = ScreenSettings{};
    ScreenSettings want;
    c.change(want);
    con.screenMode = 2;
    host.keys.type("n" + c.keys);
    host.screen.controlbytes.clear();
    // There is no Enter in these scripts, so the exception is the expected end and the checks
    // below see the state after the last key.
    EXPECT_THROW(colourdialog(con), FakeExit);
    // The cursor counts in cells of an 80-column screen. After "M" it stands in row 7, column 31,
    // which is 7 * 80 + 19 + 12 = 591.
    EXPECT_EQ(host.screen.lastcursor, (7 + c.row) * 80 + 19 + 12 * c.column);
    EXPECT_EQ(cfg.colourStyle, want.colourStyle);
    EXPECT_EQ(cfg.colourFore, want.colourFore);
    EXPECT_EQ(cfg.colourBack, want.colourBack);
    EXPECT_EQ(std::count(host.screen.controlbytes.begin(), host.screen.controlbytes.end(), '\a'),
              c.beeps);
  }
}

TEST_F(ColourDialogTest, CursorStandsOnTheSelectedCell) {
  // The frame shown while the key after Down, Right is awaited.
  con.screenMode = 2;
  host.keys.script = "n" + sequence({Down, Right});
  EXPECT_THROW(colourdialog(con), FakeExit);
  // Down selects screen row 8 and Right moves from column 19 to 31.
  EXPECT_EQ(host.screen.lastcursor, 8 * 80 + 31);
}

TEST_F(ColourDialogTest, RowsRedrawnInTheirNewAttributes) {
  // Highlights foreground white -> black: the label row shows it at once.
  run(2, sequence({Down, Right, "+", "\r"}));
  EXPECT_EQ(cfg.colourFore[1], 0);
  EXPECT_EQ(attr(8, 2), 0x08);  // bold black on black
  EXPECT_EQ(row(8), "  Highlights       bold        black       black");

  // Border foreground 0 -> 2 (green): the adapter's border follows.
  cfg = ScreenSettings{};
  // Up from the first row wraps to the border row, and Right goes on to its foreground.
  run(2, sequence({Up, Right, "++", "\r"}));
  EXPECT_EQ(cfg.colourFore[3], 2);
  // The border style is none here, so the value holds the mapped colour without a bold bit.
  EXPECT_EQ(con.cgaColourSelect, colourMap(2) + 48);

  // DOS calls: the new status colours go out as an ANSI sequence.
  cfg = ScreenSettings{};
  run(0, sequence({Down, Down, "+", "\r"}));
  // The style went from 0 to 1, which turns the leading 0 of the sequence into 1; 30 and 47 are
  // still black on white.
  EXPECT_NE(host.screen.bytes.find("\x1b[1;30;47m  Status info  "), std::string::npos);
}

TEST_F(ColourDialogTest, ValuesOutsideTheRangesShowWhatTheScreenShows) {
  cfg.colourStyle[0] = 17;
  cfg.colourFore[0] = 9;
  cfg.colourBack[0] = -1;
  cfg.colourStyle[3] = 3;
  run(2, "\r");
  // Style 17 is outside 1 to 3 and shows as none; 9 & 7 is 1, red, and -1 & 7 is 7, white. These
  // three are only shown that way and keep their stored values for the second run.
  EXPECT_EQ(row(7), "  Normal text      none        red         white");
  EXPECT_EQ(row(10), "  Border color     bold        black");
  // The border style, in contrast, is written back by redraw: 3 becomes 1, and the 2 set below
  // becomes 0.
  EXPECT_EQ(cfg.colourStyle[3], 1);

  cfg.colourStyle[3] = 2;
  // From outside the range "+" goes to 0 and "-" to the maximum, so 17 becomes 0, 9 becomes 7 and
  // -1 becomes 0.
  run(2, sequence({"+", Right, "-", Right, "+", "\r"}));
  EXPECT_EQ(cfg.colourStyle[0], 0);
  EXPECT_EQ(cfg.colourFore[0], 7);
  EXPECT_EQ(cfg.colourBack[0], 0);
  EXPECT_EQ(cfg.colourStyle[3], 0);
}

}  // namespace
}  // namespace dlr
