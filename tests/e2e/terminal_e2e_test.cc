// The programs at home in any terminal: the 80 x 25 screen in the top-left
// corner of a larger one, in each screen mode; a smaller one from 80 x 16
// up taken fully, its rows followed after every resize; the notice on a
// terminal too small; the screen repainted after a resize and after a stop
// and continue, and nothing drawn in the background; what the terminal
// showed before the start and the program's last screen in its scrollback
// after the end; job control that gives the terminal back; every way out
// leaving the screen as the shell expects it; code page 437 in 7-bit
// look-alikes under a locale without UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <memory>
#include <regex>

#include "common/config/configfile.h"
#include "common/terminal/terminal.h"
#include "tests/e2e/pty.h"
#include "tests/e2e/rundir.h"
#include "tests/e2e/waiting.h"
#include "tests/support/fakehost.h"
#include "tools/fixture.h"

namespace dlr::e2e {
namespace {

constexpr int ScreenRows = 25;
constexpr std::string_view Menu = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:";
constexpr std::string_view Changes =
    "Do you want to make any changes or read in a configuration file? ";

constexpr std::string_view Catalogue = R"(
disk LETTERS88 date=04/14/88 free=339968 total=362496
diskcomment "Letters of 1988"
file JAN.DOC size=2048 date=01/12/88
file FEB.DOC size=4096 date=02/03/88
disk GAMES date=11/02/87 free=12288 total=362496
diskcomment "Sopwith and friends"
file SOPWITH.EXE size=53248 date=06/01/86
disk BACKUP1 date=05/20/88 free=1024 total=1213952
file LEDGER.WK1 size=20480 date=05/19/88
)";

/// A printer definition whose cover frame is drawn with the double-line
/// box characters of code page 437.
std::string coverdefinition() {
  return definitionfile("Cover printer",
                        {"",  "",   "",  "",   "0",   "1",   "34",  "2",   "6",   "5",
                         "0", "40", "8", "12", "186", "205", "201", "187", "200", "188"});
}

/// The colours of a run: the defaults, or normal text white on blue (which
/// the terminal must not keep after the end).
enum class Colours { Default, Blue };

/// One program on a terminal of its own size, in a directory with a
/// configuration of the screen mode.
struct OnTerminal {
  OnTerminal(int rows, int cols, uint16_t screenMode, Colours colours = Colours::Default)
      : term(rows, cols), mode(screenMode) {
    // Pages of 20 lines: a listing on the screen fits in its rows.
    EXPECT_TRUE(writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console& con) {
      con.screenMode = screenMode;
      con.videoSegment = screenMode == 1 ? 0xB000 : 0xB800;
      cfg.linesPerPage = 20;
      if (colours == Colours::Blue) cfg.colourBack[0] = 4;
    }));
  }

  bool launch(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env, bool jobcontrol) {
    Launch how;
    how.program = program;
    how.args = args;
    how.dir = dir.dir;
    how.env = env;
    how.jobcontrol = jobcontrol;
    std::string error;
    if (term.start(how, &error)) return true;
    ADD_FAILURE() << error;
    return false;
  }

  /// Waits until the program waits at the question.
  bool at(std::string_view prompt) {
    bool ok = waitingat(term, prompt);
    if (!ok)
      ADD_FAILURE() << size() << " mode " << mode << ": not at \"" << prompt << "\" in\n"
                    << term.screen.text();
    return ok;
  }

  /// The rows of the programs' screen as shown.
  std::vector<std::string> top() const {
    std::vector<std::string> rows;
    for (int r = 0; r < ScreenRows && r < term.screen.rows(); ++r)
      rows.push_back(term.screen.row(r));
    return rows;
  }

  /// The same with the time and date of a report title taken out: runs
  /// started a moment apart may differ there.
  std::vector<std::string> timeless() const {
    static const std::regex when(R"(\d{1,2}:\d\d  [A-Z][a-z]+ \d{1,2}, \d{4})");
    std::vector<std::string> rows = top();
    for (std::string& r : rows) r = std::regex_replace(r, when, "(when)");
    return rows;
  }

  /// True when every row from `from` on is blank.
  bool blankfrom(int from) const {
    for (int r = from; r < term.screen.rows(); ++r)
      if (!term.screen.row(r).empty()) return false;
    return true;
  }

  bool inmode(bool startmode) const {
    termios now;
    return term.mode(&now) && samemode(now, term.startmode()) == startmode;
  }

  std::string size() const {
    return std::to_string(term.screen.cols()) + "x" + std::to_string(term.screen.rows());
  }

  TempDir dir;
  PtyProcess term;
  uint16_t mode;
};

/// DLRLIST with the catalogue CAT.DIR and the cover definition.
struct Lister : OnTerminal {
  Lister(int rows, int cols, uint16_t screenMode, Colours colours = Colours::Default,
         std::string_view catalogue = Catalogue)
      : OnTerminal(rows, cols, screenMode, colours) {
    dir.write("DLRPRINT.DEF", coverdefinition());
    EXPECT_TRUE(writefixture(dir, "CAT.DIR", catalogue));
  }

  bool start(const std::vector<std::pair<std::string, std::string>>& env = {},
             bool jobcontrol = false) {
    std::vector<std::pair<std::string, std::string>> all = env;
    all.emplace_back("DLRICNF", "DISKLORE.CNF");  // the short banner pause
    return launch(DLR_DLRLIST, {"*", "CAT.DIR"}, all, jobcontrol);
  }
};

/// DLRNOTES with the catalogue X.DIR and the comment file NOTES.TXT.
struct Notes : OnTerminal {
  Notes(int rows, int cols, uint16_t screenMode, Colours colours = Colours::Default)
      : OnTerminal(rows, cols, screenMode, colours) {
    EXPECT_TRUE(writefixture(dir, "X.DIR", Catalogue));
    dir.write("NOTES.TXT", "JAN.DOC      January\r\nSOPWITH.EXE  The game\r\n");
  }

  bool start(bool jobcontrol = false) { return launch(DLR_DLRNOTES, {}, {}, jobcontrol); }
};

/// The rows as they show at most `cols` columns wide.
std::vector<std::string> clipped(std::vector<std::string> rows, size_t count, size_t cols) {
  rows.resize(count);
  for (std::string& r : rows) {
    if (r.size() > cols) r.resize(cols);
    while (!r.empty() && r.back() == ' ') r.pop_back();
  }
  return rows;
}

/// What the screen shows after every exit: after the last output the
/// scrolling region is whole again, the attributes default, the cursor on.
bool screenputback(const std::string& received) {
  size_t region = received.rfind("\x1b[1;25r");
  size_t reset = received.rfind("\x1b[r");
  return reset != std::string::npos && (region == std::string::npos || reset > region) &&
         received.find("\x1b[0m", reset) != std::string::npos &&
         received.find("\x1b[?25h", reset) != std::string::npos;
}

/// One key sequence and the question the program then waits at (or, with
/// `row` set, the text on the screen and the cursor in that cell); `look`
/// names a screen to compare.
struct Step {
  std::string keys;
  std::string prompt;
  std::string look;
  int row = -1, col = 0;
};

bool reached(OnTerminal& r, const Step& step);

/// Types each step's keys and waits for its question.
bool walk(OnTerminal& r, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    r.term.type(step.keys);
    if (!reached(r, step)) return false;
  }
  return true;
}

bool reached(OnTerminal& r, const Step& step) {
  if (step.row < 0) return r.at(step.prompt);
  bool ok = r.term.waituntil([&] {
    return r.term.screen.contains(step.prompt) && r.term.screen.cursorrow() == step.row &&
           r.term.screen.cursorcol() == step.col;
  });
  if (!ok)
    ADD_FAILURE() << r.size() << " mode " << r.mode << ": no \"" << step.prompt << "\" in\n"
                  << r.term.screen.text();
  return ok;
}

/// The menu, a volume list on the screen, the configuration display, the
/// questions at the bottom row, the colour dialog, the display again, the
/// save offer.
std::vector<Step> session(uint16_t mode) {
  std::vector<Step> steps = {
      {"", std::string(Menu), "menu"},
      {"v", "Enter option 0,1,2,U, ESC to abort:", ""},
      {"0", "Print comments? (Y/N):", ""},
      {"y", "Output to Printer, Screen, Disk or Export (P/S/D/E)?", ""},
      {"s", "Hit any key for main menu...", "volume list"},
      {" ", std::string(Menu), "menu after the list"},
      {"b", "How many columns? :", ""},
      {"\r", "Enter name (no wildcards) of disk to check for backups: ", ""},
      {"NOSUCH\r", "Disk not found in database - hit any key", "message"},
      {" ", std::string(Menu), ""},
      {"b", "How many columns? :", ""},
      {"\r", "Enter name (no wildcards) of disk to check for backups: ", ""},
      {"LETTERS88\r",
       "Enter list of desired options, 0 or RETURN for all files, ESC to abort:", ""},
      {"\r", "Output to Printer, Screen or Disk (P/S/D)?", ""},
      {"s", "Hit any key for main menu...", "backup check"},
      {" ", std::string(Menu), ""},
      {"o", std::string(Changes), "configuration"},
      {"y", "Read a configuration file? ", ""},
      {"n", "Enter first disk drive to be used for diskette indexing? ", ""},
      {"a", "Enter second disk drive to be used for diskette indexing? ", ""},
      {"a", "Enter max number of files: ", ""},
  };
  for (const char* q : {"Enter max number of subdirectories (at least 1): ",
                        "Enter max number of disks: ",
                        "Do you want to extract info from .ARC files? ",
                        "Do you want to create .BAK files? ",
                        "Enter printer width (columns): ",
                        "Enter (printable) lines per page on printer: ",
                        "Enter number of spaces for left margin: ",
                        "Print all info on the same line if possible? ",
                        "Truncate long lines? ",
                        "Pause at end of page? ",
                        "Flag duplicate file names? ",
                        "Print file sizes? ",
                        "Print file update dates? ",
                        "Include time? ",
                        "Include seconds? ",
                        "Print volume name? ",
                        "Print subdirectory names? ",
                        "Print .ARC file name for members of .ARC file? ",
                        "Print comments? ",
                        "Print categories? ",
                        "Date style, 0=mm/dd/yy, 1=dd/mm/yy, 2=yy/mm/dd, 3=01-Jan-87: ",
                        "Start in expert mode (menu display off)? ",
                        "PF key layout matching IBM PC? ",
                        "Do you want to change the exception list? ",
                        "Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: "})
    steps.push_back({"\r", q, ""});
  steps.back().look = "questions";
  const char letter[] = {'d', 'm', 'c'};
  std::string key(1, letter[mode]);
  if (mode == 0) {
    steps.push_back({key, "Want raw mode (faster screen I/O)? ", "bottom row question"});
    key = "\r";
  } else if (mode == 2) {
    steps.push_back({key, "Do you suffer from snow and flicker: ", "bottom row question"});
    key = "\r";
  }
  steps.push_back({key, "Do you want to change the screen colors? ", ""});
  if (mode != 1) {
    steps.push_back({"y", "Do you want color? ", ""});
    key = "\r";
  } else {
    key = "y";
  }
  // The cursor on the selected cell: style of normal text, then of highlights.
  steps.push_back({key, "Attribute   Foreground  Background", "colour dialog", 7, 19});
  steps.push_back({"\x1b[B+", "Highlights", "colour dialog, highlight changed", 8, 19});
  steps.push_back({"\r", std::string(Changes), "configuration again"});
  steps.push_back({"n", "Do you want to save configuration info? ", "save offer"});
  steps.push_back({"n", std::string(Menu), "menu at the end"});
  return steps;
}

TEST(Terminal, TopRowsReadAsOnAnEightyByTwentyFiveTerminalAtEverySizeAndMode) {
  struct Size {
    int rows, cols;
  };
  const Size sizes[] = {{25, 80}, {30, 100}, {50, 132}};
  std::vector<std::unique_ptr<Lister>> runs;  // mode by mode, each in every size
  for (uint16_t mode : {0, 1, 2})
    for (Size s : sizes) runs.push_back(std::make_unique<Lister>(s.rows, s.cols, mode));
  for (auto& r : runs) ASSERT_TRUE(r->start());

  std::vector<std::vector<Step>> steps;
  for (uint16_t mode : {0, 1, 2}) steps.push_back(session(mode));

  for (size_t m = 0; m < 3; ++m) {
    for (size_t i = 0; i < steps[m].size(); ++i) {
      const Step& step = steps[m][i];
      for (size_t k = 0; k < 3; ++k) runs[m * 3 + k]->term.type(step.keys);
      for (size_t k = 0; k < 3; ++k) ASSERT_TRUE(reached(*runs[m * 3 + k], step)) << step.look;
      if (step.look.empty()) continue;
      const Lister& small = *runs[m * 3];
      if (step.look == "backup check") {
        EXPECT_TRUE(small.term.screen.contains("JAN      DOC")) << small.term.screen.text();
      }
      for (size_t k = 1; k < 3; ++k) {
        const Lister& big = *runs[m * 3 + k];
        EXPECT_EQ(big.timeless(), small.timeless())
            << big.size() << " mode " << m << ": " << step.look << "\n"
            << big.term.screen.text();
        EXPECT_TRUE(big.blankfrom(ScreenRows)) << big.size() << " mode " << m << ": " << step.look;
        EXPECT_EQ(big.term.screen.cursorrow(), small.term.screen.cursorrow()) << step.look;
        EXPECT_EQ(big.term.screen.cursorcol(), small.term.screen.cursorcol()) << step.look;
      }
    }
  }
  for (auto& r : runs) r->term.type("\x11");
  for (auto& r : runs) {
    Ending end = r->term.waitend(10000);
    EXPECT_TRUE(end.ended && end.exited && end.status == 0) << r->size() << " mode " << r->mode;
    EXPECT_TRUE(r->inmode(true)) << r->size();
    EXPECT_TRUE(screenputback(r->term.received)) << r->size() << " mode " << r->mode;
  }
}

/// Waits until the terminal shows the rows (each cut to the terminal's
/// width) and nothing below them but, on a terminal too small, the notice
/// on its last row.
bool repainted(OnTerminal& r, const std::vector<std::string>& model) {
  int rows = r.term.screen.rows();
  size_t cols = static_cast<size_t>(r.term.screen.cols());
  bool small = rows < 16 || cols < 80;
  size_t shown = std::min(model.size(), static_cast<size_t>(small ? rows - 1 : rows));
  std::vector<std::string> want = clipped(model, shown, cols);
  bool ok = r.term.waituntil([&] {
    std::vector<std::string> now = clipped(r.top(), shown, cols);
    if (now != want) return false;
    if (small)
      return r.term.screen.row(rows - 1).starts_with("Needs a terminal of 80 x 16 or more");
    return r.blankfrom(ScreenRows);
  });
  if (!ok)
    ADD_FAILURE() << r.size() << " mode " << r.mode << ": not repainted, shows\n"
                  << r.term.screen.text();
  return ok;
}

TEST(Terminal, ResizesDuringAVolumeListPageRepaintTheScreen) {
  for (uint16_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Lister r(30, 100, mode);
    ASSERT_TRUE(r.start());
    std::vector<Step> steps = session(mode);
    ASSERT_TRUE(walk(r, {steps.begin(), steps.begin() + 5}));
    ASSERT_EQ(steps[4].look, "volume list");
    std::vector<std::string> page = r.top();
    ASSERT_TRUE(r.term.screen.contains("LETTERS88")) << r.term.screen.text();
    for (auto [rows, cols] : {std::pair{20, 70}, {50, 132}, {25, 80}, {24, 80}, {40, 90}}) {
      ASSERT_TRUE(r.term.resize(rows, cols));
      ASSERT_TRUE(repainted(r, page)) << cols << "x" << rows;
    }
    r.term.type(" ");
    ASSERT_TRUE(r.at(Menu));
    EXPECT_EQ(r.term.screen.row(0).substr(0, 8), "Options:");
  }
}

// SIGSTOP cannot be caught: the terminal stays as the program had it, and
// someone else writes on it meanwhile. The harness's session is one no
// shell looks after (an orphaned process group), where the kernel drops a
// SIGTSTP: the program, which gave the terminal back for it, takes it again
// at once. (The stop itself: terminal_test.cc.)
TEST(Terminal, AfterAStopTheProgramTakesTheTerminalAgainAndRepaints) {
  for (uint16_t mode : {0, 1}) {
    for (int stop : {SIGSTOP, SIGTSTP}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " signal " + std::to_string(stop));
      Lister r(30, 100, mode);
      ASSERT_TRUE(r.start());
      ASSERT_TRUE(r.at(Menu));
      r.term.type("o");
      ASSERT_TRUE(r.at(Changes));
      std::vector<std::string> shown = r.top();
      size_t before = r.term.received.size();
      r.term.signal(stop);
      if (stop == SIGSTOP) {
        ASSERT_TRUE(r.term.waitstopped());
        EXPECT_TRUE(r.inmode(false));
        r.term.writeterminal("\x1b[H\x1b[2Jsomeone else's output\r\n");
        r.term.signal(SIGCONT);
      } else {
        ASSERT_TRUE(r.term.waituntil(
            [&] { return r.term.received.find(ScreenReset, before) != std::string::npos; }));
      }
      ASSERT_TRUE(repainted(r, shown));
      EXPECT_TRUE(r.inmode(false));
      // The program goes on where it was.
      r.term.type("n");
      ASSERT_TRUE(r.at("Do you want to save configuration info? "));
    }
  }
}

TEST(Terminal, CtrlZAtTheKeyboardIsAKey) {
  Lister r(25, 80, 0);
  ASSERT_TRUE(r.start());
  ASSERT_TRUE(r.at(Menu));
  r.term.type("\x1a");
  // Not a command: "What?" and the menu prompt again; the program runs on.
  EXPECT_TRUE(r.term.waitfor("What?"));
  EXPECT_FALSE(r.term.waitstopped(300));
}

TEST(Terminal, TooSmallATerminalGetsTheNoticeAndTheProgramGoesOn) {
  for (uint16_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Lister r(20, 70, mode);
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.term.waitfor("Needs a terminal of 80 x 16 or more; this one is 70 x 20"))
        << r.term.screen.text();
    ASSERT_TRUE(r.at(Menu));
    EXPECT_LE(r.term.screen.row(0).size(), 70u);
    ASSERT_TRUE(r.term.resize(25, 80));
    ASSERT_TRUE(r.term.waituntil([&] { return !r.term.screen.contains("Needs a terminal"); }))
        << r.term.screen.text();
    EXPECT_TRUE(r.at(Menu));
    r.term.type("\x11");
    EXPECT_TRUE(r.term.waitend(10000).ended);
  }
}

TEST(Terminal, WithoutUtf8ACoverIsFramedInSevenBitLookAlikes) {
  Lister r(25, 80, 2);
  ASSERT_TRUE(r.start({{"LC_ALL", "C"}}));
  ASSERT_TRUE(
      walk(r, {{"", std::string(Menu), ""},
               {"c", "Name of printer configuration file (default DLRPRINT.DEF):", ""},
               {"\r", "How many columns for disk covers? :", ""},
               {"\r", "Enter list of desired options, 0 or RETURN for all disks, ESC to abort", ""},
               {"\r", "Output to Printer, Screen or Disk (P/S/D)?", ""}}));
  r.term.type("s");
  ASSERT_TRUE(r.term.waitfor("+----------")) << r.term.screen.text();
  std::vector<std::string> frame = r.term.screen.lineswith("+---");
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[0].find_first_not_of("+-"), std::string::npos) << frame[0];
  std::vector<std::string> sides = r.term.screen.lineswith("| ");
  ASSERT_FALSE(sides.empty());
  EXPECT_EQ(sides[0].back(), '|') << sides[0];
  for (const std::string& line : r.term.screen.transcript()) {
    bool ascii =
        std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    EXPECT_TRUE(ascii) << line;
  }
}

/// A catalogue of 40 disks, more than a screen page holds.
std::string fortydisks() {
  std::string d;
  for (int i = 1; i <= 40; ++i)
    d += "disk DISK" + std::to_string(100 + i) + " date=01/01/88\nfile F.TXT\n";
  return d;
}

/// True when the smaller screen reads as the larger one with one row left
/// out: a blank row, or the top row (the screen scrolled once more), with
/// the cursor in the same cell of what is left.
bool readsonerowless(const OnTerminal& big, const OnTerminal& small) {
  std::vector<std::string> b = big.timeless(), s = small.timeless();
  if (b.size() != s.size() + 1) return false;
  int brow = big.term.screen.cursorrow(), srow = small.term.screen.cursorrow();
  if (big.term.screen.cursorcol() != small.term.screen.cursorcol()) return false;
  for (size_t d = 0; d < b.size(); ++d) {
    if (d > 0 && !b[d].empty()) continue;
    std::vector<std::string> less = b;
    less.erase(less.begin() + static_cast<std::ptrdiff_t>(d));
    int cursor = brow > static_cast<int>(d) ? brow - 1 : brow;
    if (less == s && (srow == cursor || (brow == static_cast<int>(d) && srow == brow - 1)))
      return true;
  }
  return false;
}

/// DLRNOTES from the catalogue question to the save: one pass of NOTES.TXT.
std::vector<Step> notessession() {
  return {
      {"", "Name of input file (default DISKLORE.DIR), ESC to abort:", "catalogue question"},
      {"X.DIR\r", "Enter name of file containing comments: ", "comment file question"},
      {"NOTES.TXT\r", "Is input format fn.ext (Y/N): ", ""},
      {"y", "Enter starting column for filename", ""},
      {"\r", "Enter starting column for comments", ""},
      {"\r", "Do you want to replace previously existing comments in database? (Y/N): ", ""},
      {"n", "Enter common category for all files or return: ", ""},
      {"\r", "Do you want to make another pass? (Y/N): ", "counts"},
      {"n", "Name of output file (default X.DIR):", "save question"},
  };
}

TEST(Terminal, EightyByTwentyFourReadsAsEightyByTwentyFiveWithOneRowLess) {
  for (uint16_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // DLRLIST and DLRNOTES, each at 80 x 25 and at 80 x 24.
    Lister list25(25, 80, mode), list24(24, 80, mode);
    Notes notes25(25, 80, mode), notes24(24, 80, mode);
    ASSERT_TRUE(list25.start() && list24.start() && notes25.start() && notes24.start());
    struct Pair {
      OnTerminal &big, &small;
      std::vector<Step> steps;
    } pairs[] = {{list25, list24, session(mode)}, {notes25, notes24, notessession()}};
    for (Pair& p : pairs) {
      for (const Step& step : p.steps) {
        p.big.term.type(step.keys);
        p.small.term.type(step.keys);
        ASSERT_TRUE(reached(p.big, step) && reached(p.small, step)) << step.prompt;
        if (step.look.empty()) continue;
        EXPECT_TRUE(readsonerowless(p.big, p.small)) << step.look << ": at 80 x 25\n"
                                                     << p.big.term.screen.text() << "\nat 80 x 24\n"
                                                     << p.small.term.screen.text();
      }
    }
    for (OnTerminal* r : {&list25, &list24}) r->term.type("\x11");
    for (OnTerminal* r : {&notes25, &notes24}) r->term.type("\r");
    for (OnTerminal* r : std::initializer_list<OnTerminal*>{&list25, &list24, &notes25, &notes24}) {
      Ending end = r->term.waitend(10000);
      EXPECT_TRUE(end.ended && end.exited && end.status == 0) << r->size();
    }
    EXPECT_EQ(notes24.dir.read("X.DIR"), notes25.dir.read("X.DIR"));
  }
}

TEST(Terminal, ScreenFitListingsTakeALineLessAPageOnEightyByTwentyFour) {
  for (uint16_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Lister big(25, 80, mode, Colours::Default, fortydisks()),
        small(24, 80, mode, Colours::Default, fortydisks());
    for (Lister* r : {&big, &small}) {
      ASSERT_TRUE(r->start());
      ASSERT_TRUE(walk(*r, {{"", std::string(Menu), ""},
                            {"v", "Enter option 0,1,2,U, ESC to abort:", ""},
                            {"0", "Print comments? (Y/N):", ""},
                            {"n", "Output to Printer, Screen, Disk or Export (P/S/D/E)?", ""},
                            {"s", "--More--", ""}}));
    }
    // Pages of screenRows - 1 lines: a heading of two and 22 disks, or 21.
    EXPECT_EQ(big.term.screen.cursorrow(), 24);
    EXPECT_EQ(small.term.screen.cursorrow(), 23);
    std::vector<std::string> page = big.timeless();
    page.resize(23);
    std::vector<std::string> smallpage = small.timeless();
    smallpage.resize(23);
    EXPECT_EQ(smallpage, page) << small.term.screen.text();
    std::string next = big.term.screen.row(23).substr(0, 7);
    ASSERT_TRUE(next.starts_with("DISK1")) << big.term.screen.text();
    // The next page goes on with the disk that did not fit.
    small.term.type(" ");
    ASSERT_TRUE(small.at("Hit any key for main menu..."));
    EXPECT_EQ(small.term.screen.row(2).substr(0, 7), next) << small.term.screen.text();
  }
}

/// Resizes a run at a question from 80 x 25 to 80 x 24 and back: at 24 rows
/// the top row goes when the question is on the bottom row, else the blank
/// bottom row; back at 25 the screen is the same with a blank bottom row,
/// the cursor behind the question all along.
bool resizedreadright(OnTerminal& r) {
  std::vector<std::string> at25 = r.top();
  int row = r.term.screen.cursorrow(), col = r.term.screen.cursorcol();
  bool bottom = row == 24;
  if (!r.term.resize(24, 80)) return false;
  if (!r.term.waituntil([&] {
        std::vector<std::string> want(at25.begin() + (bottom ? 1 : 0),
                                      at25.end() - (bottom ? 0 : 1));
        return r.top() == want && r.term.screen.cursorrow() == (bottom ? 23 : row) &&
               r.term.screen.cursorcol() == col;
      })) {
    ADD_FAILURE() << "at 80 x 24:\n" << r.term.screen.text();
    return false;
  }
  std::vector<std::string> at24 = r.top();
  int row24 = r.term.screen.cursorrow();
  if (!r.term.resize(25, 80)) return false;
  bool ok = r.term.waituntil([&] {
    std::vector<std::string> now = r.top();
    return now.size() == 25 && std::vector<std::string>(now.begin(), now.end() - 1) == at24 &&
           now.back().empty() && r.term.screen.cursorrow() == row24 &&
           r.term.screen.cursorcol() == col;
  });
  if (!ok) ADD_FAILURE() << "back at 80 x 25:\n" << r.term.screen.text();
  return ok;
}

TEST(Terminal, ResizesToEightyByTwentyFourAndBackInTheMiddleOfADialogReadRight) {
  for (uint16_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Lister r(25, 80, mode);
    ASSERT_TRUE(r.start());
    std::vector<Step> steps = session(mode);
    auto question = std::find_if(steps.begin(), steps.end(), [](const Step& s) {
      return s.prompt == "Enter max number of files: ";
    });
    auto dialog = std::find_if(steps.begin(), steps.end(),
                               [](const Step& s) { return s.look == "colour dialog"; });
    ASSERT_TRUE(question != steps.end() && dialog != steps.end());

    // A question at the bottom of the screen.
    ASSERT_TRUE(walk(r, {steps.begin(), question + 1}));
    ASSERT_TRUE(resizedreadright(r));
    r.term.type("\r");
    ASSERT_TRUE(r.at("Enter max number of subdirectories (at least 1): "));

    // The colour dialog in the middle of the screen keeps its place.
    ASSERT_TRUE(walk(r, {question + 2, dialog + 1}));
    std::vector<std::string> grid = r.top();
    for (int rows : {24, 25}) {
      ASSERT_TRUE(r.term.resize(rows, 80));
      ASSERT_TRUE(r.term.waituntil([&] {
        std::vector<std::string> now = r.top();
        return std::equal(now.begin(), now.end(), grid.begin()) && r.term.screen.cursorrow() == 7 &&
               r.term.screen.cursorcol() == 19;
      })) << rows
          << " rows:\n"
          << r.term.screen.text();
    }
    // Right, then the normal text's foreground one colour back.
    r.term.type("\x1b[C-");
    ASSERT_TRUE(r.term.waituntil([&] {
      return r.term.screen.row(7).find("cyan") != std::string::npos &&
             r.term.screen.cursorrow() == 7 && r.term.screen.cursorcol() == 31;
    })) << r.term.screen.text();
    r.term.type("\r");
    ASSERT_TRUE(r.at(Changes));

    // DLRNOTES at its questions after the counts and of the save.
    Notes n(25, 80, mode);
    ASSERT_TRUE(n.start());
    std::vector<Step> notes = notessession();
    ASSERT_TRUE(walk(n, {notes.begin(), notes.end() - 1}));
    ASSERT_TRUE(resizedreadright(n));
    ASSERT_TRUE(walk(n, {notes.back()}));
    ASSERT_TRUE(resizedreadright(n));
    n.term.type("\r");
    Ending end = n.term.waitend(10000);
    EXPECT_TRUE(end.ended && end.exited && end.status == 0);
  }
}

/// The notice on the terminal's last row, and nowhere else.
bool noticeonly(const OnTerminal& r, const std::string& notice) {
  int rows = r.term.screen.rows();
  for (int row = 0; row + 1 < rows; ++row)
    if (r.term.screen.row(row).find("Needs a terminal") != std::string::npos) return false;
  return r.term.screen.row(rows - 1) == notice;
}

TEST(Terminal, OnATerminalTooSmallTheNoticeStaysOnItsLastRowInEveryMode) {
  struct Size {
    int rows, cols;
  };
  for (Size size : {Size{20, 70}, Size{12, 80}}) {
    for (uint16_t mode : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows) + " mode " +
                   std::to_string(mode));
      Lister r(size.rows, size.cols, mode, Colours::Blue, fortydisks()), reference(25, 80, mode);
      ASSERT_TRUE(r.start() && reference.start());
      std::string notice = "Needs a terminal of 80 x 16 or more; this one is " +
                           std::to_string(size.cols) + " x " + std::to_string(size.rows);
      notice.resize(std::min(notice.size(), static_cast<size_t>(size.cols - 1)));
      auto shown = [&] { return noticeonly(r, notice); };
      std::vector<Step> steps = {{"", std::string(Menu), "menu"},
                                 {"?", "What? - hit any key", "message"},
                                 {" ", std::string(Menu), "menu"}};
      for (const Step& step : steps) {
        r.term.type(step.keys);
        reference.term.type(step.keys);
        ASSERT_TRUE(reached(r, step) && reached(reference, step));
        ASSERT_TRUE(r.term.waituntil(shown)) << r.term.screen.text();
        // What fits of the screen reads as on 80 x 25: no row wraps.
        EXPECT_EQ(
            clipped(r.top(), static_cast<size_t>(size.rows - 1), static_cast<size_t>(size.cols)),
            clipped(reference.top(), static_cast<size_t>(size.rows - 1),
                    static_cast<size_t>(size.cols)))
            << r.term.screen.text();
      }
      // DLRNOTES's first questions, on the same terminal.
      Notes n(size.rows, size.cols, mode, Colours::Blue);
      ASSERT_TRUE(n.start());
      std::vector<Step> notes = notessession();
      for (auto step = notes.begin(); step != notes.begin() + 4; ++step) {
        n.term.type(step->keys);
        ASSERT_TRUE(reached(n, *step));
        ASSERT_TRUE(n.term.waituntil([&] { return noticeonly(n, notice); }))
            << n.term.screen.text();
      }
      if (size.rows < 16) continue;
      // A page turn of a volume list on the screen leaves the notice whole.
      ASSERT_TRUE(walk(r, {{"v", "Enter option 0,1,2,U, ESC to abort:", ""},
                           {"0", "Print comments? (Y/N):", ""},
                           {"n", "Output to Printer, Screen, Disk or Export (P/S/D/E)?", ""},
                           {"s", "--More--", ""},
                           {" ", "--More--", ""}}));
      ASSERT_TRUE(r.term.waituntil(shown)) << r.term.screen.text();
      EXPECT_EQ(r.term.screen.cursorrow(), size.rows - 2);
      r.term.type("\x1b");
      ASSERT_TRUE(r.term.waituntil(shown)) << r.term.screen.text();
    }
  }
}

/// The visible screen is blank, every cell in the terminal's own colours,
/// the cursor at its top left.
bool blankindefaultcolours(const OnTerminal& r) {
  for (int row = 0; row < r.term.screen.rows(); ++row) {
    if (!r.term.screen.row(row).empty()) return false;
    for (int col = 0; col < r.term.screen.cols(); ++col) {
      Screen::Look look = r.term.screen.look(row, col);
      if (look.fg != -1 || look.bg != -1 || look.reverse) return false;
    }
  }
  return r.term.screen.cursorrow() == 0 && r.term.screen.cursorcol() == 0;
}

TEST(Terminal, TheShellsLinesAndTheLastScreenAreInTheScrollbackAfterTheEnd) {
  const std::vector<std::string> shell = {"$ ls", "DISKLORE.CNF  CAT.DIR", "$ dlrlist"};
  for (uint16_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Lister list(25, 80, mode, Colours::Blue);
    Notes notes(25, 80, mode, Colours::Blue);
    for (OnTerminal* r : {static_cast<OnTerminal*>(&list), static_cast<OnTerminal*>(&notes)})
      for (const std::string& line : shell) r->term.screen.feed(line + "\r\n");
    ASSERT_TRUE(list.start() && notes.start());
    ASSERT_TRUE(walk(list, {{"", std::string(Menu), ""}, {"q", "Return to DOS (Y/N)? ", ""}}));
    ASSERT_TRUE(walk(notes, notessession()));
    list.term.type("y");
    notes.term.type("\r");
    struct Last {
      OnTerminal& run;
      std::string text;  // on the last screen
    } lasts[] = {{list, "Return to DOS (Y/N)?"}, {notes, "Ready"}};
    for (Last& last : lasts) {
      OnTerminal& r = last.run;
      Ending end = r.term.waitend(10000);
      ASSERT_TRUE(end.ended && end.exited && end.status == 0) << r.term.screen.text();
      const std::vector<std::string>& back = r.term.screen.scrolled;
      ASSERT_GE(back.size(), shell.size() + 25);
      EXPECT_EQ(std::vector<std::string>(back.begin(), back.begin() + 3), shell);
      std::vector<std::string> screen(back.end() - 25, back.end());
      EXPECT_TRUE(std::any_of(
          screen.begin(), screen.end(),
          [&](const std::string& line) { return line.find(last.text) != std::string::npos; }))
          << "the last screen in the scrollback ends\n"
          << ::testing::PrintToString(screen);
      EXPECT_TRUE(blankindefaultcolours(r)) << r.term.screen.text();
      EXPECT_TRUE(r.inmode(true));
    }
  }
}

TEST(Terminal, ContinuedInTheBackgroundNothingIsDrawnAndTheForegroundRepaints) {
  std::vector<std::unique_ptr<OnTerminal>> runs;
  std::vector<std::string> prompts;
  for (uint16_t mode : {0, 1, 2}) {
    runs.push_back(std::make_unique<Lister>(25, 80, mode));
    prompts.emplace_back(Menu);
    runs.push_back(std::make_unique<Notes>(25, 80, mode));
    prompts.emplace_back("Name of input file (default DISKLORE.DIR), ESC to abort:");
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    bool list = i % 2 == 0;
    ASSERT_TRUE(list ? static_cast<Lister&>(*runs[i]).start({}, true)
                     : static_cast<Notes&>(*runs[i]).start(true));
  }
  std::vector<std::vector<std::string>> shown;
  std::vector<size_t> before;
  for (size_t i = 0; i < runs.size(); ++i) {
    OnTerminal& r = *runs[i];
    ASSERT_TRUE(r.at(prompts[i]));
    shown.push_back(r.top());
    r.term.signal(SIGTSTP);
    ASSERT_TRUE(r.term.waitstopped()) << "mode " << r.mode;
    EXPECT_TRUE(r.inmode(true));
    // The shell's prompt, and `bg`.
    r.term.writeterminal("\r\n$ bg\r\n");
    before.push_back(r.term.received.size());
    ASSERT_TRUE(r.term.background());
  }
  // A resize while in the background draws nothing either.
  for (auto& r : runs) ASSERT_TRUE(r->term.resize(30, 100));
  for (size_t i = 0; i < runs.size(); ++i) {
    OnTerminal& r = *runs[i];
    r.term.pump(300);
    EXPECT_EQ(r.term.received.substr(before[i]), "") << "mode " << r.mode;
    EXPECT_TRUE(r.inmode(true)) << "mode " << r.mode;
    ASSERT_TRUE(r.term.foreground());
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    OnTerminal& r = *runs[i];
    ASSERT_TRUE(repainted(r, shown[i])) << "mode " << r.mode;
    ASSERT_TRUE(r.term.waituntil([&] { return r.inmode(false); }));
    r.term.type(i % 2 == 0 ? "\x11" : "\x1b");
    Ending end = r.term.waitend(10000);
    EXPECT_TRUE(end.ended && end.exited && end.status == 0) << "mode " << r.mode;
  }
}

// Reported once: a stop right after DOS calls were switched to colour in
// the configuration dialog and Right was pressed in the colour dialog. As a
// job of a shell, where a stop signal does stop the program.
TEST(Terminal, SwitchingFromDosCallsToColourAndMovingInTheColourDialogDoesNotStop) {
  Lister r(25, 80, 0);
  ASSERT_TRUE(r.start({}, true));
  std::vector<Step> steps = session(2);
  auto dialog = std::find_if(steps.begin(), steps.end(),
                             [](const Step& s) { return s.look == "colour dialog"; });
  ASSERT_TRUE(walk(r, {steps.begin(), dialog + 1}));
  for (int i = 0; i < 3; ++i) {
    r.term.type("\x1b[C");
    ASSERT_TRUE(r.term.waituntil([&] {
      return r.term.screen.cursorcol() == (i == 2 ? 19 : 31 + 12 * i);
    })) << r.term.screen.text();
  }
  EXPECT_FALSE(r.term.waitstopped(300));
  EXPECT_TRUE(r.inmode(false));
  r.term.type("\r");
  ASSERT_TRUE(r.at(Changes));
}

}  // namespace
}  // namespace dlr::e2e
