// The main menu on a fake host, drawn in colour direct video so that the
// screen can be read back cell by cell: the menu screen and prompt, expert
// mode, the guards, "What?", the commands that need no report, and the
// ways out.
#include "dlrlist/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/listertest.h"

namespace dlr {
namespace {

// Together with 80 cells to a row this is the whole fake screen, so rowsblank(n, Rows) checks down
// to the bottom row.
constexpr int Rows = 25;

/// A printer definition whose 22 values are all 0.
std::string zerodefinition() {
  // Two heading lines, then 22 pairs of a caption line and a value line: 46 lines in all.
  std::string text = "a plain printer\n----\n";
  for (int pair = 0; pair < 22; ++pair) text += "caption\n0\n";
  return text;
}

// Two files on WORK and one on GAMES: the tests count on 3 files and 2 disks, so a change here
// changes their numbers.
constexpr std::string_view ThreeFiles = R"(
disk WORK
file A.COM
file B.EXE
disk GAMES
file C.TXT
)";

/// A host whose shell looks at the console state and the screen while it
/// runs.
struct ShellHost : MemoryHost {
  // Both samples are taken before the base class runs its fake shell, so they show what the shell
  // would find. The fixture must have set the lister pointer by then.
  int runshell() override {
    // Bit 0x20 of the DOS device information word is the raw mode flag.
    rawWhileShellRuns = (lister->cfg.rawState.deviceInfo & 0x20) != 0;
    frameWhileShellRuns = screen.lastframe;
    return MemoryHost::runshell();
  }
  struct Lister* lister = nullptr;
  // Starts true so that a shell that is never run fails the test's EXPECT_FALSE instead of passing
  // it by default.
  bool rawWhileShellRuns = true;
  std::string frameWhileShellRuns;
};

struct MenuTest : ListerTest<ShellHost> {
  MenuTest() {
    host.lister = &l;
    l.cfg.maxDisks = l.cfg.maxSubdirs = 20;
    l.cfg.maxFiles = 100;
    // The sizes agree with the limits set in cfg just above. A test that raises only the cfg
    // limits must keep its catalogue within these sizes.
    allocatecatalogue(l.cat, host, 20, 20, 100);
    // Mode 2 writes cells into con.video, which row(), attr() and highlighted() read. Tests that
    // look for text in the sent bytes switch to mode 0 with dosmode() first.
    l.con.screenMode = 2;
    applycolours(l.con, 0);
    clearscreen(l.con, 1);
  }

  /// Runs menu passes on the keys until they run out (or a command ends
  /// the program); the exit status.
  int run(const std::string& script) {
    // The loop below has no end of its own: the fake host throws FakeExit. Status 1 means the keys
    // ran out, status 0 that a command left the program. What is on the screen and promptOnScreen
    // carry over to the next run, so a test that wants the menu drawn afresh clears the flag
    // first.
    host.keys.type(script);
    try {
      for (;;) menupass(l);
    } catch (const FakeExit& e) {
      return e.status;
    }
  }

  /// Runs the command of one key, its dialogue reading the keys; true when
  /// it wants the menu drawn again. A report the command starts is left
  /// at its first question by ESC.
  bool redraws(int key, const std::string& script) {
    // The four ESCs also keep a command that asks more than the script answers from running out of
    // keys. They are not part of the script, so tests that check keys.pos can tell whether one was
    // read.
    host.keys.type(script + std::string(4, '\x1b'));
    // Set beforehand, so that finding it cleared afterwards can only be the command's doing.
    l.con.promptOnScreen = true;
    try {
      runcommand(l, key);
    } catch (const FakeExit&) {
      ADD_FAILURE() << "the command read more keys than " << script;
    }
    return !l.con.promptOnScreen;
  }

  void loadcatalogue(std::string_view description) {
    host.keys.type("\r");
    // ASSERT_TRUE returns from this helper only: after a failed load the calling test still goes
    // on, with the failure recorded.
    ASSERT_TRUE(loadfixture(description)) << host.screen.bytes;
    // Drops what the load printed, so that shown() finds only the text of the command under test.
    host.screen.bytes.clear();
  }

  // A cell is two bytes, character then attribute, and a row 160 bytes: row 9 starts at offset
  // 1440. Trailing blanks are cut. On a blank row find_last_not_of gives npos, which plus 1 wraps
  // to 0, so the result is empty.
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < 80; ++c)
      s += static_cast<char>(l.con.video[static_cast<size_t>(r * 160 + c * 2)]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  uint8_t attr(int r, int c) const { return l.con.video[static_cast<size_t>(r * 160 + c * 2 + 1)]; }
  /// The highlighted characters of a row, each run ended by '|'.
  std::string highlighted(int r) const {
    // The bar is added at the first plain cell behind a run, so adjacent highlighted letters stay
    // one key: "1-9|O|" is two runs. A run that reached column 79 would get no bar.
    std::string s;
    for (int c = 0; c < 80; ++c) {
      bool hi = attr(r, c) == l.con.highlightAttr;
      if (hi) s += static_cast<char>(l.con.video[static_cast<size_t>(r * 160 + c * 2)]);
      if (!hi && c > 0 && attr(r, c - 1) == l.con.highlightAttr) s += '|';
    }
    return s;
  }
  // cursorOffset counts bytes, as in the video memory: 1200 is row 7 (1200 / 160) and column 40
  // (the remaining 80 / 2).
  int cursorrow() const { return l.con.cursorOffset / 160; }
  int cursorcol() const { return l.con.cursorOffset % 160 / 2; }
  /// DOS calls: what the screen is sent stays in host.screen.bytes.
  void dosmode() { l.con.screenMode = 0; }
  bool shown(std::string_view text) const {
    return host.screen.bytes.find(text) != std::string::npos;
  }
  // The row `to` itself is not checked.
  bool rowsblank(int from, int to) const {
    for (int r = from; r < to; ++r)
      if (!row(r).empty()) return false;
    return true;
  }
};

const char* const MenuRows[] = {
    "Options: 1,2,...,9 - 1-9 column printing    O - change cOnfiguration info",
    "         B - list files not Backed up       Q - Quit (^Q quick)",
    "         C - disk Covers                    R - Read printer configuration file",
    "         D - Display statistics             S - push to DOS",
    "         G - Get a database from disk       V - List Volumes (^V quick)",
    "         L - Disk Labels                    X - toggle eXpert mode",
};
// One entry for each row of MenuRows, in the form highlighted() returns.
const char* const MenuKeys[] = {"1-9|O|", "B|Q|^Q|", "C|R|", "D|S|", "G|V|^V|", "L|X|"};
// MenuPrompt without its final blank, which row() cuts off. With that blank the prompt is 40
// characters long, hence the cursor in column 40.
constexpr std::string_view Prompt = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:";

TEST_F(MenuTest, MenuScreenIsSixLinesAndThePromptOnRowSeven) {
  EXPECT_EQ(run(""), 1);
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(row(r), MenuRows[r]) << r;
    EXPECT_EQ(highlighted(r), MenuKeys[r]) << r;
  }
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), Prompt);
  EXPECT_EQ(highlighted(7), "");
  EXPECT_TRUE(rowsblank(8, Rows));
  EXPECT_EQ(cursorrow(), 7);
  EXPECT_EQ(cursorcol(), 40);
}

TEST_F(MenuTest, ExpertModePutsThePromptOnTopAndXBringsTheMenuBack) {
  l.cfg.expertMode = 1;
  EXPECT_EQ(run(""), 1);
  EXPECT_EQ(row(0), Prompt);
  EXPECT_TRUE(rowsblank(1, Rows));

  l.con.promptOnScreen = false;
  EXPECT_EQ(run("x"), 1);
  EXPECT_EQ(l.cfg.expertMode, 0);
  EXPECT_EQ(row(0), MenuRows[0]);
  EXPECT_EQ(row(7), Prompt);

  // promptOnScreen is not cleared here: the X alone has to bring about the new drawing.
  EXPECT_EQ(run("X"), 1);
  EXPECT_EQ(l.cfg.expertMode, 1);
  EXPECT_EQ(row(0), Prompt);
  EXPECT_TRUE(rowsblank(1, Rows));
}

TEST_F(MenuTest, ThePromptStaysWhileNoCommandRedrawsAndTheEchoIsWiped) {
  // The second D starts from a screen that holds the first one's echo and report. An echo left
  // standing would show up in row 7 behind the prompt.
  EXPECT_EQ(run("DD"), 1);
  EXPECT_EQ(row(0), MenuRows[0]);
  EXPECT_EQ(row(7), Prompt);
  EXPECT_EQ(row(9), "         0  files          (100 max)");
  EXPECT_EQ(cursorcol(), 40);
  EXPECT_EQ(cursorrow(), 7);
}

TEST_F(MenuTest, EmptyCatalogueRefusesTheListingsBelowThePrompt) {
  struct Case {
    const char* key;
    const char* message;
  } cases[] = {
      {"1", "No files in database!"}, {"5", "No files in database!"},
      {"9", "No files in database!"}, {"B", "No files in database!"},
      {"b", "No files in database!"}, {"L", "No disks in database!"},
      {"l", "No disks in database!"}, {"V", "No disks in database!"},
      {"v", "No disks in database!"}, {"\x16", "No disks in database!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Makes each case draw the menu anew, so that nothing of the case before can pass for its
    // result.
    l.con.promptOnScreen = false;
    host.screen.bytes.clear();
    EXPECT_EQ(run(c.key), 1);
    EXPECT_EQ(row(9), c.message);
    EXPECT_NE(host.screen.bytes.find('\a'), std::string::npos);
    EXPECT_TRUE(rowsblank(10, Rows));
    // The menu was not drawn again.
    EXPECT_EQ(row(0), MenuRows[0]);
    EXPECT_EQ(row(8), "");
  }
}

TEST_F(MenuTest, KeysOutsideTheTableAreComplainedAbout) {
  for (const std::string& key :
       std::vector<std::string>{"\r", "A", "z", "0", "*", std::string("\0\x3b", 2), "\x01"}) {
    SCOPED_TRACE(key);
    host.screen.bytes.clear();
    host.keys.flushes = 0;
    // If the X survived the flush it would answer "hit any key" or switch expert mode on. With it
    // gone the script is empty and the run ends with status 1, the message still on row 9.
    EXPECT_EQ(run(key + "X"), 1);
    EXPECT_EQ(row(9), "What? - hit any key");
    EXPECT_EQ(host.keys.flushes, 1);  // the X typed ahead went with it
    EXPECT_EQ(l.cfg.expertMode, 0);
  }
}

TEST_F(MenuTest, StatisticsStayUntilTheNextKeyWipesThem) {
  // More than 32 bits can hold (4294967295), and exactly as wide as the ten-character number
  // column.
  host.memory = 5'000'000'000ull;
  l.cfg.maxFiles = 3000;
  l.cfg.maxSubdirs = 600;
  l.cfg.maxDisks = 300;
  EXPECT_EQ(run("d"), 1);
  EXPECT_EQ(row(9), "         0  files          (3000 max)");
  // An empty catalogue already counts one subdirectory, and the three-file one below still has
  // just that one.
  EXPECT_EQ(row(10), "         1  subdirectories (600 max)");
  EXPECT_EQ(row(11), "         0  disks          (300 max)");
  EXPECT_EQ(row(12), "5000000000  bytes of (contiguous) core remaining.");

  // The refusal takes one row where the statistics took four, so rows 10 to 12 are blank only if
  // they were wiped.
  EXPECT_EQ(run("\x16"), 1);
  EXPECT_EQ(row(9), "No disks in database!");
  EXPECT_TRUE(rowsblank(10, Rows));
}

TEST_F(MenuTest, StatisticsCountTheCatalogue) {
  loadcatalogue(ThreeFiles);
  host.memory = 1234;
  l.con.promptOnScreen = false;
  EXPECT_EQ(run("D"), 1);
  EXPECT_EQ(row(9), "         3  files          (100 max)");
  EXPECT_EQ(row(10), "         1  subdirectories (20 max)");
  EXPECT_EQ(row(11), "         2  disks          (20 max)");
  EXPECT_EQ(row(12), "      1234  bytes of (contiguous) core remaining.");
}

TEST_F(MenuTest, QuitAsksFirstAndCtrlQDoesNot) {
  l.cfg.rawMode = 1;
  // Raw mode is switched on first, so that leaving has something to restore.
  setrawmode(l.con, l.cfg.rawState, true, 1);

  EXPECT_EQ(run("QN"), 1);
  EXPECT_EQ(row(9), "Return to DOS (Y/N)? N");
  EXPECT_EQ(row(0), MenuRows[0]);

  // Enter at the question counts as yes; "\x11" is Ctrl-Q, which gets no question.
  for (std::string keys : {"Q\r", "qy", "\x11"}) {
    SCOPED_TRACE(keys);
    l.con.promptOnScreen = false;
    host.screen.bytes.clear();
    EXPECT_EQ(run(keys), 0);
    EXPECT_TRUE(rowsblank(0, Rows));
    std::string blank;
    // A frame holds character and attribute in turn; 7 is light grey on black.
    for (int cell = 0; cell < Rows * 80; ++cell) blank += " \x07";
    EXPECT_EQ(host.screen.lastframe, blank);         // and the terminal shows it
    EXPECT_EQ(l.cfg.rawState.deviceInfo & 0x20, 0);  // the console as found
    // Each key was read and none beyond them was asked for, or the status would have been 1.
    EXPECT_EQ(host.keys.pos, host.keys.script.size());
    EXPECT_EQ(host.screen.bytes.find('\a'), std::string::npos);
  }
}

TEST_F(MenuTest, ShellRunsWithTheConsoleAsFoundAndTheMenuComesBack) {
  l.cfg.rawMode = 1;
  setrawmode(l.con, l.cfg.rawState, true, 1);
  EXPECT_EQ(run("S"), 1);
  EXPECT_EQ(host.shells, 1);
  EXPECT_FALSE(host.rawWhileShellRuns);
  EXPECT_NE(l.cfg.rawState.deviceInfo & 0x20, 0);
  // The line is drawn on the cleared screen before the shell has the
  // terminal.
  std::string loading = "Loading secondary copy of COMMAND.COM, type EXIT to return to DLRLIST";
  std::string top;
  // Takes every second byte, the characters, of the frame's top row.
  for (size_t c = 0; c < 80; ++c) top += host.frameWhileShellRuns.substr(c * 2, 1);
  EXPECT_EQ(top, loading + std::string(80 - loading.size(), ' '));
  EXPECT_EQ(row(0), MenuRows[0]);
  EXPECT_EQ(row(7), Prompt);
}

TEST_F(MenuTest, ShellThatCannotStartIsToldOnTheBottomRow) {
  host.shellresult = 1;
  dosmode();
  EXPECT_TRUE(redraws('S', " "));
  // The escape sequence puts the cursor at row 25, column 1, counted from 1.
  EXPECT_TRUE(shown("\x1b[25;1H\x1b[1;37;40mUnable to load COMMAND.COM"));
  EXPECT_EQ(host.screen.bytes.find('\a'), std::string::npos);
  EXPECT_EQ(host.keys.pos, 1u);  // the message waited for the blank
}

TEST_F(MenuTest, GetLoadsWithoutTheUnsavedQuestion) {
  ASSERT_TRUE(writefixture(dir, "TEST.DIR", ThreeFiles));
  l.cat.fileName = dir.path("TEST.DIR");
  dosmode();
  // A disk in memory and the unsaved flag are set by hand to look like a changed catalogue. The
  // counts at the end show that the loaded one replaced it: 2 disks, not 3.
  l.cat.numDisks = 1;
  l.cat.unsaved = true;
  EXPECT_EQ(run("G\r"), 1);
  EXPECT_FALSE(shown("Database has not been saved"));
  EXPECT_TRUE(shown("Name of input file"));
  EXPECT_EQ(l.cat.numFiles, 3);
  EXPECT_EQ(l.cat.numDisks, 2);
}

TEST_F(MenuTest, ColumnListingsNeedThePrinterDefinitionOnce) {
  loadcatalogue(ThreeFiles);
  dosmode();
  // No definition file: back to the prompt, menu kept, so that the
  // message (which waits for no key) stays readable; labels alike.
  for (int key : {'3', 'L'}) {
    SCOPED_TRACE(static_cast<char>(key));
    host.screen.bytes.clear();
    l.def.defFileName = dir.path("MISSING.DEF");
    // The Enter takes the default name, here the missing file.
    EXPECT_FALSE(redraws(key, "\r"));
    EXPECT_TRUE(shown("not found"));
    EXPECT_EQ(l.def.defLoaded, 0);
    EXPECT_EQ(l.listColumns, 1);
  }

  dir.write("PRINTER.DEF", zerodefinition());
  l.def.defFileName = dir.path("PRINTER.DEF");
  EXPECT_TRUE(redraws('3', "\r"));
  EXPECT_EQ(l.def.defLoaded, 1);
  EXPECT_EQ(l.listColumns, 3);

  // With the definition loaded, the key goes straight to the listing, and the empty script shows
  // that no file name is needed.
  host.screen.bytes.clear();
  EXPECT_TRUE(redraws('7', ""));
  EXPECT_FALSE(shown("Name of printer configuration file"));
  EXPECT_EQ(l.listColumns, 7);
}

TEST_F(MenuTest, ReadPrinterDefinitionAsksAgainWithoutRedrawing) {
  dir.write("PRINTER.DEF", zerodefinition());
  l.def.defFileName = dir.path("PRINTER.DEF");
  l.def.defLoaded = 1;
  dosmode();
  EXPECT_EQ(run("R\r"), 1);
  EXPECT_TRUE(shown("Name of printer configuration file (default"));
  EXPECT_EQ(l.def.defLoaded, 1);
  EXPECT_TRUE(l.con.promptOnScreen);
}

TEST_F(MenuTest, ColumnCountsOfBackupCheckAndCovers) {
  loadcatalogue(ThreeFiles);
  dir.write("PRINTER.DEF", zerodefinition());
  l.def.defFileName = dir.path("PRINTER.DEF");
  l.def.defLoaded = 1;
  dosmode();
  struct Case {
    const char* keys;
    // The count is kept in 16 bits, so -3 is stored as 65536 - 3 = 65533. A refused count is
    // stored as well. The blank that ends the refused scripts answers the wait behind the message.
    uint16_t columns;  // listColumns afterwards
    bool redrawn;
    bool refused;  // "Number of columns must be 1 to 10" and no listing
  } cases[] = {
      {"B\r", 2, true, false},     {"B4\r", 4, true, false},
      {"B\x1b", 2, true, false},  // ESC: the default
      {"C\r", 2, true, false},     {"C5\r", 5, true, false},
      {"C6\x1b", 2, false, false},  // ESC: the prompt
      {"B0\r ", 0, true, true},    {"C-3\r ", 65533, true, true},
      {"B25\r ", 25, true, true},  {"C11\r ", 11, true, true},
      {"B10\r", 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // No case expects 9, so the value found afterwards must come from the command.
    l.listColumns = 9;
    host.screen.bytes.clear();
    EXPECT_EQ(redraws(c.keys[0], c.keys + 1), c.redrawn);
    EXPECT_TRUE(
        shown(c.keys[0] == 'B' ? "How many columns? " : "How many columns for disk covers? "));
    EXPECT_EQ(l.listColumns, c.columns);
    EXPECT_EQ(shown("Number of columns must be 1 to 10"), c.refused);
    // At least the keys behind the command letter were read. More is allowed, since the listing
    // that follows may take some of the ESCs.
    EXPECT_GE(host.keys.pos, std::strlen(c.keys) - 1);
  }
}

TEST_F(MenuTest, QuickVolumeListPresetsTheDateOrder) {
  loadcatalogue(ThreeFiles);
  // Starts from another value, so that the 2 must have been set by Ctrl-V.
  l.volumeSortOption = 0;
  EXPECT_EQ(run("\x16"), 1);
  EXPECT_EQ(l.volumeSortOption, 2);
}

TEST_F(MenuTest, OptionsRunTheConfigurationDialogAndRedraw) {
  dosmode();
  // The first Enter leaves the configuration as it is, the second answers the question about
  // saving.
  EXPECT_EQ(run("o\r\r"), 1);
  const std::string& bytes = host.screen.bytes;
  size_t dialog = bytes.find("Current configuration info:");
  size_t save = bytes.find("Do you want to save configuration info? ");
  // The menu was also drawn before the key, so the last occurrence is the one that must come after
  // the save question.
  size_t menu = bytes.rfind("Options: 1,2,...,9 - ");
  ASSERT_NE(dialog, std::string::npos);
  ASSERT_NE(save, std::string::npos);
  EXPECT_LT(dialog, save);
  EXPECT_TRUE(menu != std::string::npos && menu > save) << "menu not drawn again";
}

TEST_F(MenuTest, TheBreakFlagIsClearedAfterEveryKey) {
  host.breakflag = true;
  EXPECT_EQ(run("D"), 1);
  EXPECT_FALSE(host.breakflag);
}

}  // namespace
}  // namespace dlr
