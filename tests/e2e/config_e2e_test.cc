// The configuration dialog in a terminal, answered key by key: start-up
// without a configuration file, every question, the saved file byte for
// byte, the display of the changed values, and the colour dialog in each
// screen mode with the colours the terminal shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/config/configfile.h"
#include "tests/e2e/pty.h"
#include "tests/support/fakehost.h"
#include "tests/support/memoryfiles.h"

namespace dlr::e2e {
namespace {

constexpr std::string_view Changes =
    "Do you want to make any changes or read in a configuration file? ";
constexpr std::string_view Save = "Do you want to save configuration info? ";

/// One run of the configuration start-up in its own directory.
struct Dialog {
  bool start() {
    Launch how;
    how.dir = dir.dir;
    how.program = DLR_PROGRAM;
    std::string error;
    bool ok = term.start(how, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  /// True when the program waits right behind the prompt on the cursor's
  /// row (where a default stands under the cursor). A prompt that fills
  /// the row takes the cursor on to the start of the next one, as on DOS.
  bool atprompt(std::string_view prompt) const {
    int row = term.screen.cursorrow();
    std::string line = term.screen.row(row);
    size_t col = static_cast<size_t>(term.screen.cursorcol());
    if (col == 0 && row > 0 && line.empty()) {
      std::string above = term.screen.row(row - 1);
      if (above.size() == 80 && above.ends_with(prompt)) return true;
    }
    line.resize(std::max(line.size(), col), ' ');
    return std::string_view(line).substr(0, col).ends_with(prompt);
  }

  /// Waits for the prompt, then types the keys.
  bool answer(std::string_view prompt, std::string_view keys) {
    if (!term.waituntil([&] { return atprompt(prompt); })) {
      ADD_FAILURE() << "no prompt \"" << prompt << "\" at the cursor in\n" << term.screen.text();
      return false;
    }
    term.type(keys);
    return true;
  }

  /// The visible rows from..to as lines.
  std::vector<std::string> rows(int from, int to) const {
    std::vector<std::string> r;
    for (int i = from; i <= to; ++i) r.push_back(term.screen.row(i));
    return r;
  }

  Screen::Look look(int row, int col) const { return term.screen.look(row, col); }

  int status() {
    Ending end = term.waitend(10000);
    return end.ended && end.exited ? end.status : -1;
  }

  TempDir dir;
  PtyProcess term;
};

const std::vector<std::string> ChangedDisplay = {
    "Current configuration info:",
    "  Disks to be indexed will be read alternately from drive(s) B and C",
    "  Limit of  16379 files",
    "                1 subdirectories",
    "               50 disks",
    "  Information will be extracted from .ARC files",
    "  .BAK files will not be created",
    "  Printer is 132 columns wide with 66 printable lines per page",
    "  Allow 5 columns for left margin",
    "  Screen I/O uses DOS calls (raw mode)",
    "  All information will be printed on one line if possible",
    "  Long lines will be truncated",
    "  Information printed for each file:",
    "    Name, dup. flag, volume, subdirectory",
    "    .ARC file name, comment, category",
    "  Dates are printed as dd/mm/yy",
    "  Printing will pause at page breaks",
    "  Menu display off (expert mode)",
    "  Alternate PF key layout",
    "  Screen colors: Normal text  Highlights  Status",
    "  Exceptions list: *.BAK  TEMP.  A.B  C.D",
    "                   LAST.X",
    "",
    std::string(Changes) + "N",
};

/// The Config the answers below give, written by putconf.
std::string expectedfile() {
  MemoryHost host;
  Config cfg;
  Console con(host, cfg);
  setcategorydefaults(cfg);
  setconfigdefaults(con, cfg, std::nullopt);
  cfg.driveRoot = {"B:\\", "C:\\"};
  cfg.driveSpec = {"B:\\*.*", "C:\\*.*"};
  cfg.maxFiles = 16379;
  cfg.maxSubdirs = 1;
  cfg.maxDisks = 50;
  cfg.extractArc = 1;
  cfg.makeBakFiles = 0;
  cfg.printerWidth = 132;
  cfg.linesPerPage = 66;
  cfg.leftMargin = 5;
  cfg.truncateLines = 1;
  cfg.pauseAtPageEnd = 1;
  cfg.printDupFlag = 1;
  cfg.printSize = cfg.printDate = cfg.printTime = cfg.printSeconds = 0;
  cfg.dateStyle = 1;
  cfg.expertMode = 1;
  cfg.ibmPfLayout = 0;
  cfg.exceptions = {{"*", "BAK"}, {"TEMP", ""}, {"A", "B"}, {"C", "D"}, {"LAST", "X"}};
  cfg.rawMode = 1;
  putconf(con, cfg, DriveCheck{}, "REF.CNF");
  return host.memfiles.content("REF.CNF").value_or("");
}

TEST(ConfigE2E, StartUpWithoutFileAnsweredKeyByKeyAndSaved) {
  Dialog d;
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.answer(
      "Configuration file DISKLORE.CNF not found, configuration unchanged - hit any key", " "));
  ASSERT_TRUE(d.answer(Changes, ""));
  for (const char* line :
       {"Current configuration info:", "  .BAK files will be created if necessary",
        "  Screen I/O uses DOS calls", "  Exceptions list: COMMAND.COM"})
    EXPECT_TRUE(d.term.screen.contains(line)) << line << "\n" << d.term.screen.text();

  ASSERT_TRUE(d.answer(Changes, "y"));
  ASSERT_TRUE(d.answer("Read a configuration file? ", "n"));
  // Each question with its answer; what the screen shows at a question is
  // checked there, before a cleared screen takes it away.
  auto shown = [&](std::string_view text, size_t times) {
    return [&d, text, times] { EXPECT_EQ(d.term.screen.lineswith(text).size(), times) << text; };
  };
  struct Question {
    std::string_view prompt, keys;
    std::function<void()> check = [] {};
  };
  const std::vector<Question> questions = {
      {"Enter first disk drive to be used for diskette indexing? ", "b"},
      {"Enter second disk drive to be used for diskette indexing? ", "c"},
      {"Enter max number of files: ", "20000\r"},
      {"Enter max number of subdirectories (at least 1): ", "0\r", shown("Limited to 16379", 1)},
      {"Enter max number of disks: ", "50\r"},
      {"Do you want to extract info from .ARC files? ", "y"},
      {"Do you want to create .BAK files? ", "n"},
      {"Enter printer width (columns): ", "132\r"},
      {"Enter (printable) lines per page on printer: ", "66\r"},
      {"Enter number of spaces for left margin: ", "5\r"},
      {"Print all info on the same line if possible? ", "y"},
      {"Truncate long lines? ", "y"},
      {"Pause at end of page? ", "y"},
      {"Flag duplicate file names? ", "y"},
      {"Print file sizes? ", "n"},
      {"Print file update dates? ", "n"},
      {"Print volume name? ", "\r", shown("Include time? ", 0)},
      {"Print subdirectory names? ", "\r"},
      {"Print .ARC file name for members of .ARC file? ", "\r"},
      {"Print comments? ", "\r"},
      {"Print categories? ", "\r"},
      {"Date style, 0=mm/dd/yy, 1=dd/mm/yy, 2=yy/mm/dd, 3=01-Jan-87: ", "4\r"},
      {"Date style, 0=mm/dd/yy, 1=dd/mm/yy, 2=yy/mm/dd, 3=01-Jan-87: ", "1\r"},
      {"Start in expert mode (menu display off)? ", "y", shown("Date style, 0=", 2)},
      {"PF key layout matching IBM PC? ", "n"},
      {"Do you want to change the exception list? ", "y"},
      {"Filespec: ", "*.bak\r"},
      {"Filespec: ", "TEMP\r"},
      {"Filespec: ", "A.B\r"},
      {"Filespec: ", "C.D\r"},
      {"Filespec: ", "LAST.X\r"},
      {"Filespec: ", "\r"},
      {"Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: ", "d"},
      {"Want raw mode (faster screen I/O)? ", "y"},
      {"Do you want to change the screen colors? ", "n"},
  };
  for (const Question& q : questions) {
    ASSERT_TRUE(d.answer(q.prompt, ""));
    q.check();
    d.term.type(q.keys);
  }

  // The display again, from the top of a cleared screen.
  ASSERT_TRUE(d.answer(Changes, ""));
  EXPECT_EQ(d.rows(0, 23), ChangedDisplay);

  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "y"));
  ASSERT_TRUE(d.term.waitfor("Enter configuration file name (default is DISKLORE.CNF):"));
  d.term.type("\r");

  // configure once more: the same display, nothing more to save.
  ASSERT_TRUE(d.answer(Changes, ""));
  EXPECT_EQ(d.rows(0, 23), ChangedDisplay);
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  EXPECT_EQ(d.status(), 0);

  std::optional<std::string> saved = d.dir.read("DISKLORE.CNF");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, expectedfile());
}

// A configuration file the user may not write is not replaced by the save:
// the open failure is told, and the file keeps its bytes and its mode.
TEST(ConfigE2E, ReadOnlyConfigurationFileIsRefused) {
  Dialog d;
  d.dir.write("DISKLORE.CNF", "not a configuration");
  ASSERT_EQ(chmod(d.dir.path("DISKLORE.CNF").c_str(), 0444), 0);
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.answer("possibly created by a previous version of DISKLORE? - hit any key", " "));
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "y"));
  ASSERT_TRUE(d.term.waitfor("Enter configuration file name (default is DISKLORE.CNF):"));
  d.term.type("\r");
  ASSERT_TRUE(
      d.answer("Unable to open DISKLORE.CNF, configuration info not saved - hit any key", " "));
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  EXPECT_EQ(d.status(), 0);
  EXPECT_EQ(d.dir.read("DISKLORE.CNF"), "not a configuration");
  struct stat st {};
  ASSERT_EQ(stat(d.dir.path("DISKLORE.CNF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.dir),
                          std::filesystem::directory_iterator()),
            1);
}

constexpr std::string_view ScreenIo =
    "Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: ";

/// From "make any changes" to the Screen I/O question, every question
/// before it answered with Enter.
bool toscreenio(Dialog& d) {
  if (!d.answer(Changes, "y") || !d.answer("Read a configuration file? ", "n")) return false;
  if (!d.answer("Enter first disk drive to be used for diskette indexing? ", "\r\r")) return false;
  for (int i = 0; i < 3 + 2 + 3; ++i) d.term.type("\r");  // limits, .ARC, .BAK, printer
  for (int i = 0; i < 13; ++i) d.term.type("\r");  // the switches from one line to categories
  if (!d.answer("3=01-Jan-87: ", "\r")) return false;
  d.term.type("\r\r\r");  // expert mode, PF keys, exception list
  return d.answer(ScreenIo, "");
}

/// Up to the colour dialog in the Screen I/O mode given.
bool tocolours(Dialog& d, std::string_view mode) {
  if (!d.start() || !d.answer("hit any key", " ") || !toscreenio(d)) return false;
  d.term.type(mode);
  if (mode == "m") return d.answer("Do you want to change the screen colors? ", "y");
  d.term.type("\r");  // raw mode or snow
  return d.answer("Do you want to change the screen colors? ", "y") &&
         d.answer("Do you want color? ", "y");
}

TEST(ConfigE2E, ScreenIoSwitchesTheRunningTerminal) {
  Dialog d;
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.answer("hit any key", " "));
  // Into colour direct video: the display is drawn from the video buffer.
  ASSERT_TRUE(toscreenio(d));
  d.term.type("c");
  ASSERT_TRUE(d.answer("Do you suffer from snow and flicker: ", "n"));
  ASSERT_TRUE(d.answer("Do you want to change the screen colors? ", "n"));
  ASSERT_TRUE(d.answer(Changes, ""));
  EXPECT_EQ(d.term.screen.row(0), "Current configuration info:");
  EXPECT_EQ(d.term.screen.row(9), "  Screen I/O uses direct video writes");
  // Back to DOS calls: the same screen written through the terminal again.
  ASSERT_TRUE(toscreenio(d));
  d.term.type("d");
  ASSERT_TRUE(d.answer("Want raw mode (faster screen I/O)? ", "n"));
  ASSERT_TRUE(d.answer("Do you want to change the screen colors? ", "n"));
  ASSERT_TRUE(d.answer(Changes, ""));
  EXPECT_EQ(d.term.screen.row(0), "Current configuration info:");
  EXPECT_EQ(d.term.screen.row(9), "  Screen I/O uses DOS calls");
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  EXPECT_EQ(d.status(), 0);
}

constexpr std::string_view Right = "\x1b[C";
constexpr std::string_view Down = "\x1b[B";
constexpr std::string_view Up = "\x1b[A";
constexpr std::string_view Home = "\x1b[H";

struct ModeCase {
  const char* mode;
  bool border;
};

void PrintTo(const ModeCase& m, std::ostream* os) { *os << "Screen I/O " << m.mode; }

class ColourE2E : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ColourE2E, KeysMoveWrapAndRecolourTheRows) {
  const ModeCase& m = GetParam();
  Dialog d;
  ASSERT_TRUE(tocolours(d, m.mode));
  const std::string header = std::string(19, ' ') + "Attribute   Foreground  Background";
  ASSERT_TRUE(d.term.waituntil([&] { return d.term.screen.row(5) == header; }))
      << d.term.screen.text();
  std::vector<std::string> grid = {
      "  Normal text      none        white       black",
      "  Highlights       bold        white       black",
      "  Status info      none        black       white",
      m.border ? "  Border color     none        black" : "",
  };
  ASSERT_TRUE(d.term.waituntil([&] { return d.rows(7, 10) == grid; })) << d.term.screen.text();
  EXPECT_EQ(d.term.screen.cursorrow(), 7);
  EXPECT_EQ(d.term.screen.cursorcol(), 19);

  // Up wraps to the last row: the border in colour direct video, the
  // status row otherwise; "+" there gives "bold".
  d.term.type(std::string(Up) + "+");
  if (m.border)
    grid[3] = "  Border color     bold        black";
  else
    grid[2] = "  Status info      bold        black       white";
  ASSERT_TRUE(d.term.waituntil([&] { return d.rows(7, 10) == grid; })) << d.term.screen.text();

  bool mono = std::string_view(m.mode) == "m";
  if (!mono) {
    ASSERT_TRUE(d.term.waituntil([&] { return d.look(7, 2).fg == 7; }));
    EXPECT_EQ(d.look(7, 2).bg, 0);   // normal: white on black
    EXPECT_TRUE(d.look(8, 2).bold);  // highlights: bold white
    EXPECT_EQ(d.look(8, 2).fg, 7);
    EXPECT_EQ(d.look(9, 2).fg, 0);  // status: black on white
    EXPECT_EQ(d.look(9, 2).bg, 7);
  }

  // Home, Down, Right: the highlights foreground; "-" three times from
  // white is blue, and the label shows it at once ("blue on black will
  // give underline" in monochrome).
  d.term.type(std::string(Home) + std::string(Down) + std::string(Right) + "---");
  grid[1] = "  Highlights       bold        blue        black";
  ASSERT_TRUE(d.term.waituntil([&] { return d.rows(7, 10) == grid; })) << d.term.screen.text();
  EXPECT_EQ(d.term.screen.cursorrow(), 8);
  EXPECT_EQ(d.term.screen.cursorcol(), 31);
  if (mono) {
    EXPECT_TRUE(d.term.waituntil([&] { return d.look(8, 2).underline; }));
  } else {
    EXPECT_TRUE(d.term.waituntil([&] { return d.look(8, 2).fg == 4; }));
  }
  EXPECT_TRUE(d.look(8, 2).bold);

  // Home, Right twice: the normal background, black to red.
  d.term.type(std::string(Home) + std::string(Right) + std::string(Right) + "+");
  grid[0] = "  Normal text      none        white       red";
  ASSERT_TRUE(d.term.waituntil([&] { return d.rows(7, 10) == grid; })) << d.term.screen.text();
  if (!mono) {
    EXPECT_TRUE(d.term.waituntil([&] { return d.look(7, 2).bg == 1; }));
  }

  // Down three times from the first background: in colour direct video the
  // border row has no background, so the cursor goes on to the first row.
  d.term.type(std::string(Down) + std::string(Down) + std::string(Down));
  ASSERT_TRUE(d.term.waituntil([&] {
    return d.term.screen.cursorrow() == 7 && d.term.screen.cursorcol() == 43;
  })) << d.term.screen.cursorrow()
      << "," << d.term.screen.cursorcol();

  d.term.type("\r");
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  ASSERT_TRUE(d.answer(Changes, "n"));
  ASSERT_TRUE(d.answer(Save, "n"));
  EXPECT_EQ(d.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourE2E,
                         ::testing::Values(ModeCase{"d", false}, ModeCase{"m", false},
                                           ModeCase{"c", true}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                           return std::string(i.param.mode) == "d"   ? "DosCalls"
                                  : std::string(i.param.mode) == "m" ? "Monochrome"
                                                                     : "ColourDirectVideo";
                         });

}  // namespace
}  // namespace dlr::e2e
