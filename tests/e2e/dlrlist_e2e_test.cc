// DLRLIST in a terminal: the menu screen and its highlights, expert mode,
// the guards of an empty catalogue, the command line, the statistics, the
// DOS shell, the ways out, and column listings to a disk file (stopped by
// Ctrl-C too) and to the screen.
#include <gtest/gtest.h>

#include "common/config/configfile.h"
#include "tests/e2e/launch.h"
#include "tests/e2e/pty.h"
#include "tests/e2e/rundir.h"
#include "tests/e2e/waiting.h"
#include "tests/support/fakehost.h"
#include "tools/fixture.h"

namespace dlr::e2e {
namespace {

const std::vector<std::string> MenuRows = {
    "Options: 1,2,...,9 - 1-9 column printing    O - change cOnfiguration info",
    "         B - list files not Backed up       Q - Quit (^Q quick)",
    "         C - disk Covers                    R - Read printer configuration file",
    "         D - Display statistics             S - push to DOS",
    "         G - Get a database from disk       V - List Volumes (^V quick)",
    "         L - Disk Labels                    X - toggle eXpert mode",
};
constexpr std::string_view Prompt = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:";

constexpr std::string_view TwoFiles = R"(
disk WORK
file A.COM
file B.EXE
)";

/// One run of DLRLIST in its own directory, with a configuration file
/// there (so that it starts without the dialog) and DLRICNF set, which
/// keeps the banner pause short.
struct ListerRun {
  /// screenMode: 0 DOS calls, 1 monochrome, 2 colour direct video.
  explicit ListerRun(uint16_t screenMode = 0) {
    EXPECT_TRUE(writeconfig(dir, "DISKLORE.CNF",
                            [&](Config&, Console& con) { con.screenMode = screenMode; }));
  }

  bool catalogue(const std::string& name, std::string_view description) {
    return writefixture(dir, name, description);
  }

  bool start(const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env = {},
             const std::string& program = DLR_PROGRAM) {
    Launch how;
    how.program = program;
    how.args = args;
    how.dir = dir.dir;
    how.env = env;
    how.env.emplace_back("DLRICNF", "DISKLORE.CNF");
    std::string error;
    if (!term.start(how, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }

  /// Starts on an empty catalogue named on the command line and waits for
  /// the menu.
  bool startempty() { return catalogue("EMPTY.DIR", "") && start({"*", "EMPTY.DIR"}) && atmenu(); }

  /// The menu is drawn and the cursor stands behind its prompt.
  bool atmenu() {
    bool ok = term.waituntil([&] {
      return term.screen.row(0) == MenuRows[0] && term.screen.row(7) == Prompt &&
             term.screen.cursorrow() == 7 && term.screen.cursorcol() == 40;
    });
    if (!ok) ADD_FAILURE() << "no menu in\n" << term.screen.text();
    return ok;
  }

  /// Types a key and waits for the row to show the text. (The echo of a
  /// command key is wiped as the next prompt comes, so only what the
  /// command shows tells that it ran.)
  bool answer(std::string_view key, int row, std::string_view text) {
    term.type(key);
    bool ok = term.waituntil([&] { return term.screen.row(row) == text; });
    if (!ok)
      ADD_FAILURE() << "no \"" << text << "\" on row " << row << " in\n" << term.screen.text();
    return ok;
  }

  int status() {
    Ending end = term.waitend(10000);
    return end.ended && end.exited ? end.status : -1;
  }

  bool inmode(bool startmode) const {
    termios now;
    return term.mode(&now) && samemode(now, term.startmode()) == startmode;
  }

  bool rowsblank(int from, int to) const {
    for (int r = from; r < to; ++r)
      if (!term.screen.row(r).empty()) return false;
    return true;
  }

  TempDir dir;
  PtyProcess term;
};

/// The bold (highlighted) characters of each row of the screen, each run
/// ended by '|'; the program draws highlights in bold.
std::vector<std::string> boldruns(const Screen& screen, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string runs, text = screen.row(r);
    bool before = false;
    for (int c = 0; c < 80; ++c) {
      bool bold = screen.look(r, c).bold;
      if (bold) runs += c < static_cast<int>(text.size()) ? text[static_cast<size_t>(c)] : ' ';
      if (!bold && before) runs += '|';
      before = bold;
    }
    out.push_back(runs);
  }
  return out;
}

TEST(ListerTest, MenuScreenIsSixLinesAndThePromptOnRowSeven) {
  ListerRun r;
  ASSERT_TRUE(r.startempty());
  for (int row = 0; row < 6; ++row) EXPECT_EQ(r.term.screen.row(row), MenuRows[row]);
  EXPECT_EQ(r.term.screen.row(6), "");
  EXPECT_TRUE(r.rowsblank(8, 25)) << r.term.screen.text();
  EXPECT_FALSE(r.term.screen.contains("Name of input file"));
}

TEST(ListerTest, MenuKeyLettersAreHighlighted) {
  ListerRun r;
  ASSERT_TRUE(r.startempty());
  EXPECT_EQ(
      boldruns(r.term.screen, 8),
      (std::vector<std::string>{"1-9|O|", "B|Q|^Q|", "C|R|", "D|S|", "G|V|^V|", "L|X|", "", ""}));
}

TEST(ListerTest, ExpertModePutsThePromptOnTopAndXTogglesBack) {
  ListerRun r;
  ASSERT_TRUE(r.startempty());
  r.term.type("x");
  ASSERT_TRUE(r.term.waituntil([&] {
    return r.term.screen.row(0) == Prompt && r.rowsblank(1, 25);
  })) << r.term.screen.text();
  EXPECT_EQ(r.term.screen.cursorrow(), 0);
  EXPECT_EQ(r.term.screen.cursorcol(), 40);
  r.term.type("X");
  EXPECT_TRUE(r.atmenu());
}

TEST(ListerTest, EmptyCatalogueRefusesListingsAndUnknownKeysGetWhat) {
  ListerRun r;
  ASSERT_TRUE(r.startempty());
  // Each key follows the statistics, so that its message replaces them.
  const std::string statistics = "         0  files          (1000 max)";
  struct Case {
    std::string key, message;
  } cases[] = {
      {"1", "No files in database!"}, {"5", "No files in database!"},
      {"9", "No files in database!"}, {"B", "No files in database!"},
      {"b", "No files in database!"}, {"L", "No disks in database!"},
      {"l", "No disks in database!"}, {"V", "No disks in database!"},
      {"v", "No disks in database!"}, {"\x16", "No disks in database!"},
      {"\r", "What? - hit any key"},  {"a", "What? - hit any key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (!r.answer("D", 9, statistics)) return;
    if (!r.answer(c.key, 9, c.message)) return;
    EXPECT_TRUE(r.rowsblank(10, 25));
    EXPECT_EQ(r.term.screen.row(0), MenuRows[0]);
    if (c.message[0] == 'W') r.term.type(" ");
  }
}

TEST(ListerTest, StatisticsStayUntilTheNextKeyWipesThem) {
  ListerRun r;
  ASSERT_TRUE(r.startempty());
  ASSERT_TRUE(r.answer("D", 9, "         0  files          (1000 max)"));
  EXPECT_EQ(r.term.screen.row(8), "");
  EXPECT_EQ(r.term.screen.row(10), "         1  subdirectories (200 max)");
  EXPECT_EQ(r.term.screen.row(11), "         0  disks          (100 max)");
  std::string memory = r.term.screen.row(12);
  EXPECT_NE(memory.find("  bytes of (contiguous) core remaining."), std::string::npos) << memory;
  EXPECT_GT(std::stoull(memory), 0u);
  ASSERT_TRUE(r.answer("\x16", 9, "No disks in database!"));
  EXPECT_TRUE(r.rowsblank(10, 25)) << r.term.screen.text();
}

TEST(ListerTest, DatabaseNamedOnTheCommandLineLoadsWithoutAsking) {
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "host paths" : "* and a name");
    ListerRun r;
    ASSERT_TRUE(r.catalogue("CAT.DIR", TwoFiles));
    std::vector<std::string> args{"*", "cat.dir"};
    if (absolute) args = {r.dir.path("DISKLORE.CNF"), r.dir.path("CAT.DIR")};
    ASSERT_TRUE(r.start(args));
    ASSERT_TRUE(r.atmenu());
    EXPECT_FALSE(r.term.screen.contains("Name of input file"));
    EXPECT_TRUE(r.answer("D", 9, "         2  files          (1000 max)"));
  }
}

TEST(ListerTest, CommandLineMessages) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"DISKLORE.CNF", "CAT.DIR", "EXTRA", "/N"},
       "Extra command line parameter(s) starting with EXTRA ignored"},
      {{"/X", "*", "CAT.DIR"}, "Bad command line parameter /X ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ListerRun r;
    ASSERT_TRUE(r.catalogue("CAT.DIR", TwoFiles));
    ASSERT_TRUE(r.start(c.args));
    ASSERT_TRUE(r.term.waitfor(c.message + " - hit any key")) << r.term.screen.text();
    r.term.type(" ");
    ASSERT_TRUE(r.atmenu());
    // The database was still taken from the command line.
    EXPECT_FALSE(r.term.screen.contains("Name of input file"));
    EXPECT_TRUE(r.answer("D", 9, "         2  files          (1000 max)"));
  }
}

TEST(ListerTest, SlashNTurnsTheDriveCheckOff) {
  // Drive B is a directory that is not there: the check finds the drive not
  // ready; without it, the file is simply not found.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"*", "B:CAT.DIR"}, "Error reading drive B:, is disk properly inserted?"},
      {{"*", "B:CAT.DIR", "/n"}, "File B:CAT.DIR not found - hit any key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    ListerRun r;
    ASSERT_TRUE(r.start(c.args, {{"DLR_DRIVE_B", r.dir.path("nodrive")}}));
    ASSERT_TRUE(r.term.waitfor(c.message)) << r.term.screen.text();
    r.term.type("N");
    EXPECT_TRUE(r.atmenu());
  }
}

TEST(ListerTest, ShellRunsWithTheTerminalAsFoundAndReturnsToTheMenu) {
  for (uint16_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    ListerRun r(mode);
    ASSERT_TRUE(r.catalogue("EMPTY.DIR", ""));
    ASSERT_TRUE(r.start({"*", "EMPTY.DIR"}, {{"COMSPEC", "/bin/sh"}}));
    ASSERT_TRUE(r.atmenu());
    EXPECT_TRUE(r.inmode(false));
    r.term.type("S");
    ASSERT_TRUE(
        r.term.waitfor("Loading secondary copy of COMMAND.COM, type EXIT to return to DLRLIST"))
        << r.term.screen.text();
    ASSERT_TRUE(r.term.waituntil([&] { return r.inmode(true); }))
        << "the terminal is not as found while the shell runs";
    r.term.type("echo shell-$((6*7))\r");
    ASSERT_TRUE(r.term.waitfor("shell-42")) << r.term.screen.text();
    r.term.type("exit\r");
    ASSERT_TRUE(r.atmenu());
    EXPECT_TRUE(r.inmode(false));
    EXPECT_FALSE(r.term.screen.contains("shell-42"));
    r.term.type("\x11");
    EXPECT_EQ(r.status(), 0);
  }
}

TEST(ListerTest, ShellThatCannotStartIsToldAndTheMenuComesBack) {
  for (uint16_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    ListerRun r(mode);
    ASSERT_TRUE(r.catalogue("EMPTY.DIR", ""));
    ASSERT_TRUE(r.start({"*", "EMPTY.DIR"}, {{"COMSPEC", r.dir.path("NOSHELL")}}));
    ASSERT_TRUE(r.atmenu());
    r.term.type("s");
    ASSERT_TRUE(waitingat(r.term, "Unable to load COMMAND.COM - hit any key"))
        << r.term.screen.text();
    EXPECT_EQ(r.term.screen.row(24), "Unable to load COMMAND.COM - hit any key");
    // The line written before the shell was tried stays above the message.
    EXPECT_EQ(r.term.screen.row(0),
              "Loading secondary copy of COMMAND.COM, type EXIT to return to DLRLIST");
    EXPECT_TRUE(r.rowsblank(1, 24)) << r.term.screen.text();
    EXPECT_TRUE(r.inmode(false));
    r.term.type(" ");
    EXPECT_TRUE(r.atmenu());
  }
}

TEST(ListerTest, QuitAsksAndNoReturnsToThePrompt) {
  for (std::string yes : {"Y", "\r"}) {
    SCOPED_TRACE(yes);
    ListerRun r;
    ASSERT_TRUE(r.startempty());
    ASSERT_TRUE(r.answer("Q", 9, "Return to DOS (Y/N)? Y"));
    r.term.type("n");
    ASSERT_TRUE(r.term.waituntil([&] {
      return r.term.screen.row(9) == "Return to DOS (Y/N)? N" && r.term.screen.cursorrow() == 7;
    })) << r.term.screen.text();
    ASSERT_TRUE(r.answer("q", 9, "Return to DOS (Y/N)? Y"));
    r.term.type(yes);
    EXPECT_EQ(r.status(), 0);
    EXPECT_TRUE(r.inmode(true));
    EXPECT_TRUE(r.rowsblank(0, 25)) << r.term.screen.text();
  }
}

TEST(ListerTest, CtrlQEndsAtOnceInEveryScreenMode) {
  for (uint16_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    ListerRun r(mode);
    ASSERT_TRUE(r.startempty());
    r.term.type("\x11");
    EXPECT_EQ(r.status(), 0);
    EXPECT_TRUE(r.inmode(true));
    EXPECT_TRUE(r.rowsblank(0, 25)) << r.term.screen.text();
  }
}

TEST(ListerTest, LeavingDirectVideoForDosCallsShowsTheAnswerFirst) {
  ListerRun r(2);
  ASSERT_TRUE(r.startempty());
  const std::string screenio = "Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: ";
  r.term.type("O");
  ASSERT_TRUE(
      waitingat(r.term, "Do you want to make any changes or read in a configuration file? "));
  r.term.type("Y");
  ASSERT_TRUE(waitingat(r.term, "Read a configuration file? "));
  r.term.type("N");
  for (int i = 0; i < 27; ++i)
    r.term.type("\r");  // every question before Screen I/O keeps its default
  ASSERT_TRUE(waitingat(r.term, screenio)) << r.term.screen.text();
  r.term.type("d");
  ASSERT_TRUE(waitingat(r.term, "Want raw mode (faster screen I/O)? ")) << r.term.screen.text();
  EXPECT_EQ(r.term.screen.row(23), screenio + "D") << r.term.screen.text();
  EXPECT_EQ(r.term.screen.row(24), "Want raw mode (faster screen I/O)? N") << r.term.screen.text();
}

// Column listings: a definition file in the run's directory, with 27 69 as
// the listing's init and 27 64 as its deinit string.
std::string listingdefinition() {
  return definitionfile("Test printer",
                        {"27,69", "",   "",   "27,64", "0",   "1",  "34", "2",  "6",  "5",
                         "0",     "60", "16", "12",    "124", "45", "43", "43", "43", "43"});
}

/// A run on a catalogue of `files` files (F0001.TXT ...) on one disk, with
/// the printer definition and a configuration of `lines` lines per page.
struct ListingRun : ListerRun {
  explicit ListingRun(int files, int16_t lines) {
    EXPECT_TRUE(
        writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console&) { cfg.linesPerPage = lines; }));
    dir.write("DLRPRINT.DEF", listingdefinition());
    std::string description = "disk WORK date=03/27/88\n";
    for (int i = 1; i <= files; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "file F%04d.TXT size=%d date=12/01/88 time=09:05:30\n", i,
                    i * 10);
      description += line;
    }
    description += "file LETTER.DOC size=2048 comment=\"To the editor\"\n";
    ok = catalogue("TEST.DIR", description) && start({"*", "TEST.DIR"}) && atmenu();
  }

  /// Types the key and waits for the text on some line of the screen.
  bool reply(std::string_view keys, std::string_view text) {
    term.type(keys);
    bool seen = term.waitfor(text);
    if (!seen)
      ADD_FAILURE() << "no \"" << text << "\" after " << keys << " in\n" << term.screen.text();
    return seen;
  }

  /// Starts a listing in `columns` columns up to the destination question.
  bool todestination(char columns) {
    return reply(std::string(1, columns), "Name of printer configuration file (default") &&
           reply("\r", "Enter list of desired options, 0 or RETURN for all files, ESC to abort:") &&
           reply("\r",
                 "Enter list of options separated by commas, RETURN for unsorted, ESC to abort:") &&
           reply("\r", "Output to Printer, Screen or Disk (P/S/D)? ");
  }

  /// Answers the destination question with the disk file OUT.TXT, up to
  /// the headers question.
  bool tofile() {
    return reply("D", "Enter disk file name:") &&
           reply("OUT.TXT\r", "Do you want headers in disk file? (Y/N)");
  }

  std::string report() { return dir.read("OUT.TXT").value_or("<no file>"); }

  bool ok = false;
};

size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

TEST(ListerTest, ColumnListingToADiskFile) {
  ListingRun r(40, 12);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.todestination('2'));
  ASSERT_TRUE(r.tofile());
  r.term.type("Y");
  ASSERT_TRUE(r.atmenu());
  std::string out = r.report();
  // Two columns of ten entry lines below the title and the column
  // heading: 41 entries and a comment line take three pages.
  EXPECT_EQ(out.substr(0, 19),
            "\x1b"
            "E        TEST.DIR ");
  EXPECT_EQ(count(out, " Listing "), 3u);
  EXPECT_EQ(count(out, "\r\n\f       TEST.DIR Listing "), 2u);
  EXPECT_TRUE(out.ends_with("\r\n\x1b@")) << out;
  EXPECT_EQ(count(out, "\r\n"), 3u * 12);
  EXPECT_EQ(count(out, "\n"), count(out, "\r\n"));
  EXPECT_NE(out.find("\r\nF0001    TXT      10  12/ 1/88   9:05:3  F0011    TXT     110  12/ 1/88  "
                     " 9:05:3\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\nLETTER   DOC    2048   1/ 1/88   0:00:0\r\n  To the editor\r\n"),
            std::string::npos)
      << out;
}

TEST(ListerTest, CtrlCStopsAListingToADiskFile) {
  ListingRun r(900, 60);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.todestination('1'));
  ASSERT_TRUE(r.tofile());
  // The Ctrl-C is waiting when the first page line has gone out.
  r.term.send("Y\x03");
  ASSERT_TRUE(r.term.waituntil([&] { return r.term.screen.row(24) == "Abort printing (Y/N)?"; }))
      << r.term.screen.text();
  r.term.type("Y");
  ASSERT_TRUE(r.atmenu());
  std::string out = r.report();
  // Title and column heading, the line the question came after, and the
  // deinit string.
  EXPECT_EQ(count(out, "\r\n"), 2u) << out;
  EXPECT_NE(
      out.find("\r\n  File name     Size     Last updated     Disk volume Subdirectory\r\n\x1b@"),
      std::string::npos)
      << out;
  EXPECT_TRUE(out.ends_with("\x1b@"));
}

TEST(ListerTest, ColumnListingOnTheScreen) {
  ListingRun r(40, 12);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.todestination('1'));
  // The pages scroll by without a stop; the menu waits for a key.
  ASSERT_TRUE(r.reply("S", "Hit any key for main menu..."));
  EXPECT_FALSE(r.term.screen.contains("--More--"));
  EXPECT_TRUE(r.term.screen.contains("F0040    TXT     400  12/ 1/88   9:05:30  WORK        Root"))
      << r.term.screen.text();
  EXPECT_EQ(r.term.screen.lineswith("TEST.DIR Listing ").size(), 5u);
  r.term.type(" ");
  EXPECT_TRUE(r.atmenu());
}

}  // namespace
}  // namespace dlr::e2e
