/*
 * Drives configure with scripted key presses on an in-memory host and checks the resulting Config,
 * Catalogue and screen text. Answers holds the reply to each question and walk joins them into the
 * script of a mode 1 pass, so a missing or spare reply shifts the later keys onto the wrong
 * questions. The fixture starts each test with default settings and allocated tables; its run
 * types the script, calls configure and requires that the keys are used up. Checks then read the
 * screen through shown and lastdisplay for DOS output, or through videotext for direct video.
 */
#include "common/config/configdialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"
#include "tests/support/transcript.h"

namespace dlr {
namespace {

/// A line that starts in column 0 as the 80-column screen shows it, broken
/// after every 80 characters.
std::string wrapped(std::string_view line) {
  // A break goes only between pieces: 170 characters give 80, 80 and 10 with two line ends, while
  // exactly 80 give one piece and no line end. Callers add the final line end themselves where
  // they expect one.
  std::string out;
  for (size_t i = 0; i < line.size(); i += 80)
    out += std::string(line.substr(i, 80)) + (i + 80 < line.size() ? "\n" : "");
  return out;
}

/// Direct video rows as text.
std::string videotext(const Console& con) {
  std::string all;
  // Video memory holds pairs of character and attribute, so the step is 2 and i / 2 is the cell
  // number. Each row gets a line end, the last one too, so row r starts at offset r * 81 of the
  // text; the tests below compute positions from this.
  for (size_t i = 0; i + 1 < con.video.size(); i += 2) {
    all.push_back(static_cast<char>(con.video[i]));
    if ((i / 2) % 80 == 79) all += "\n";
  }
  return all;
}

/// The keys for the 28 questions, each answer as typed; an answer the
/// dialog must skip is left empty.
struct Answers {
  // A lone Enter takes the value the question offers, so a test sets only the replies it cares
  // about. Single-letter replies are typed without Enter; numbers and names need a closing "\r".
  std::string drive1 = "\r", drive2 = "\r";
  std::string files = "\r", subdirs = "\r", disks = "\r";
  std::string arc = "\r", bak = "\r";
  std::string width = "\r", lines = "\r", margin = "\r";
  std::string oneLine = "\r", truncate = "\r";
  std::string pause = "\r", dup = "\r", size = "\r";
  std::string date = "\r", time = "\r", seconds = "\r";
  std::string volume = "\r", subdir = "\r", arcName = "\r", comment = "\r", category = "\r";
  std::string dateStyle = "\r";
  std::string expert = "\r", pfLayout = "\r";
  std::string exceptions = "\r";
  std::string screenIo = "\r", rawMode = "\r";
  std::string colours = "\r";

  // The order here must be the order in which the dialog asks. A question that is skipped because
  // of an earlier reply needs an empty string, or its key would answer the next question.
  std::string keys() const {
    return drive1 + drive2 + files + subdirs + disks + arc + bak + width + lines + margin +
           oneLine + truncate + pause + dup + size + date + time + seconds + volume + subdir +
           arcName + comment + category + dateStyle + expert + pfLayout + exceptions + screenIo +
           rawMode + colours;
  }
};

/// Mode 1: change, walk the questions, no more changes, no save.
std::string walk(const Answers& a) { return "yn" + a.keys() + "nn"; }

/// A host whose memory is short (enough for a typed line, not for tables)
/// until the keys have been read up to `shortUntilKey`.
struct ShortMemoryHost : MemoryHost {
  // Shortage is tied to the number of keys read, so a test can make one allocation fail and a
  // later one succeed within a single configure call. With shortUntilKey at 0 the condition is
  // never true and the normal figure of MemoryHost applies.
  uint64_t availablememory() override {
    return keys.pos < shortUntilKey ? 1000 : MemoryHost::availablememory();
  }
  size_t shortUntilKey = 0;
};

// Members are built in order, and dir refers to the file store of host, which the base class has
// already constructed by then.
struct ConfigDialogTest : HostConsoleTest<Config, ShortMemoryHost> {
  Catalogue cat;
  Loader loader;
  ConfigureSetup setup;
  MemoryDir dir{host.memfiles, "/test"};

  // Mode 1 expects the tables to exist already, so they are allocated here for the default limits.
  // The arguments run disks, subdirectories, files, the reverse of the order in which the dialog
  // shows and asks them.
  void SetUp() override {
    setcategorydefaults(cfg);
    setconfigdefaults(con, cfg, dir.path("DISKLORE.CNF"));
    ASSERT_EQ(allocatecatalogue(cat, host, cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles), 1);
  }

  /// Runs configure on the keys; every key must be read and the program
  /// must not end.
  void run(const std::string& keys, int mode = 1) {
    // The screen is cleared before the call, so shown() and lastdisplay() cover only the latest
    // run even when a test calls run several times.
    host.keys.type(keys);
    host.screen.bytes.clear();
    try {
      configure(con, cfg, cat, loader, setup, mode);
    } catch (const FakeExit& e) {
      // An exit arrives as a FakeExit exception. It is turned into a test failure with the screen
      // text, so tests that expect the program to end must call configure directly.
      ADD_FAILURE() << "ended with status " << e.status << "\n" << shown();
    }
    // Leftover keys mean that a question was not asked or that the dialog returned early; the
    // transcript in the message shows where it went astray.
    EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
  }
  std::string shown() const { return transcript(host.screen.bytes, Bells::Dropped); }
  bool shows(std::string_view text) const { return shown().find(text) != std::string::npos; }

  /// The display of the last round: from "Current configuration info:"
  /// to the question after it.
  std::string lastdisplay() const {
    // A walk through the questions shows the settings twice, before and after the changes, so the
    // search runs from the end to get the final values. The result keeps the line end of its last
    // line but not the blank line before the question. Without any display it is empty, and substr
    // is not called with npos as its start.
    std::string all = shown();
    size_t from = all.rfind("Current configuration info:");
    size_t to = all.find("\nDo you want to make any changes", from);
    return from == std::string::npos ? "" : all.substr(from, to - from);
  }

  // Stores a catalogue description under a fixed name and returns its path for cat.fileName; a
  // second call in the same test writes to the same name.
  std::string catalogue(std::string_view description) {
    EXPECT_TRUE(writefixture(dir, "CAT.DIR", description));
    return dir.path("CAT.DIR");
  }
};

TEST_F(ConfigDialogTest, DefaultDisplayLineByLine) {
  // The first "n" declines changes and the second declines saving, which is the shortest way
  // through mode 1 and still shows the settings once.
  run("nn");
  // The three limits are right-aligned to end in column 17: three spaces and 3000 after the ten
  // characters of "  Limit of", or fourteen spaces and 600 on the next line.
  EXPECT_EQ(lastdisplay(),
            "Current configuration info:\n"
            "  Disks to be indexed will be read alternately from drive(s) A and A\n"
            "  Limit of   3000 files\n"
            "              600 subdirectories\n"
            "              300 disks\n"
            "  Information will not be extracted from .ARC files\n"
            "  .BAK files will be created if necessary\n"
            "  Printer is 80 columns wide with 60 printable lines per page\n"
            "  Allow 0 columns for left margin\n"
            "  Screen I/O uses DOS calls\n"
            "  All information will be printed on one line if possible\n"
            "  Information printed for each file:\n"
            "    Name, size, date, time (with secs), volume, subdirectory\n"
            "    .ARC file name, comment, category\n"
            "  Dates are printed as mm/dd/yy\n"
            "  Printing will not pause at page breaks\n"
            "  Menu display on (non-expert mode)\n"
            "  PF key layout matches IBM PC\n"
            "  Screen colors: Normal text  Highlights  Status \n"
            "  Exceptions list: COMMAND.COM  \n");
  EXPECT_TRUE(
      shows("\nDo you want to make any changes or read in a configuration file? N\n"
            "\nDo you want to save configuration info? N\n"));
}

// Changes the Config directly instead of through the questions, so only the display is under test.
// Each case lists fragments that must appear; a fragment spanning a line end also proves that
// nothing is printed between the two lines.
TEST_F(ConfigDialogTest, DisplayFollowsEverySetting) {
  struct Case {
    const char* what;
    std::function<void(Config&)> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"other switches",
       [](Config& c) {
         c.driveRoot = {"B:\\", "C:\\"};
         c.extractArc = 1;
         c.makeBakFiles = 0;
         c.rawMode = 1;
         c.truncateLines = 1;
         c.pauseAtPageEnd = 1;
         c.expertMode = 1;
         c.ibmPfLayout = 0;
       },
       {"  Disks to be indexed will be read alternately from drive(s) B and C\n",
        "  Information will be extracted from .ARC files\n", "  .BAK files will not be created\n",
        "  Screen I/O uses DOS calls (raw mode)\n",
        "  All information will be printed on one line if possible\n  Long lines will be "
        "truncated\n",
        "\n  Printing will pause at page breaks\n", "  Menu display off (expert mode)\n",
        "  Alternate PF key layout\n"}},
      {"numbers",
       [](Config& c) {
         c.maxFiles = 16379;
         c.maxSubdirs = 1;
         c.maxDisks = 12;
         c.printerWidth = 132;
         // A negative count must appear with its sign, not as a large unsigned number.
         c.linesPerPage = -5;
         c.leftMargin = 10;
       },
       {"  Limit of  16379 files\n" + std::string(16, ' ') + "1 subdirectories\n" +
            std::string(15, ' ') + "12 disks\n",
        "  Printer is 132 columns wide with -5 printable lines per page\n",
        "  Allow 10 columns for left margin\n"}},
      {"separate lines, nothing printed but the name",
       [](Config& c) {
         // truncateLines stays 1 on purpose: with separate lines the display must not mention
         // truncation, which the expected text shows by running straight on to "Information
         // printed". The date style line is still shown although no dates are printed.
         c.oneLine = 0;
         c.truncateLines = 1;
         c.printSize = c.printDate = c.printTime = c.printSeconds = c.printVolume = c.printSubdir =
             0;
         c.printArcName = c.printComment = c.printCategory = 0;
       },
       {"  Comments and categories, if printed, will be on separate lines\n  Information printed",
        "    Name\n  Dates are printed as "}},
      // The 80-column screen wraps the long line.
      {"dup flag, no .ARC name",
       [](Config& c) { c.printDupFlag = 1, c.printArcName = 0; },
       {"    Name, dup. flag, size, date, time (with secs), volume, subdirectory, comment\n, "
        "category\n"}},
      {"date style 1", [](Config& c) { c.dateStyle = 1; }, {"  Dates are printed as dd/mm/yy\n"}},
      {"date style 2", [](Config& c) { c.dateStyle = 2; }, {"  Dates are printed as yy/mm/dd\n"}},
      {"date style 3", [](Config& c) { c.dateStyle = 3; }, {"  Dates are printed as 01-Jan-87\n"}},
      {"no exceptions", [](Config& c) { c.exceptions.clear(); }, {"\nException list is empty\n"}},
      {"four exceptions on one line",
       [](Config& c) {
         // Each entry is shown as name, dot, extension and two spaces, so an empty extension
         // leaves "B." and an empty name leaves ".TMP". Four entries just fill the line and must
         // not start another.
         c.exceptions = {{"A", "1"}, {"B", ""}, {"*", "BAK"}, {"", "TMP"}};
       },
       {"\n  Exceptions list: A.1  B.  *.BAK  .TMP  \n"}},
      {"the fifth exception starts an indented line",
       [](Config& c) {
         // The continuation line is indented by 19 spaces, the length of "  Exceptions list: ", so
         // that the entries line up.
         c.exceptions = {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}};
       },
       {"\n  Exceptions list: A.1  B.2  C.3  D.4  \n                   E.5  \n"}},
      {"nine exceptions on three lines",
       [](Config& c) {
         c.exceptions.clear();
         // Nine entries split into 4, 4 and 1, which shows that the line break recurs and does not
         // happen only once.
         for (char n = '1'; n <= '9'; ++n) c.exceptions.push_back({std::string(1, n), "X"});
       },
       {"\n  Exceptions list: 1.X  2.X  3.X  4.X  \n                   5.X  6.X  7.X  8.X  \n"
        "                   9.X  \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases set only the fields they are about and rely on defaults for the rest, so the whole
    // Config is put back after each one.
    Config saved = cfg;
    c.change(cfg);
    run("nn");
    std::string display = lastdisplay();
    for (const std::string& line : c.lines)
      EXPECT_NE(display.find(line), std::string::npos) << line << "\nin\n" << display;
    cfg = saved;
  }
}

TEST_F(ConfigDialogTest, DisplayInDirectVideoAndTheStatusSample) {
  // In this mode the text goes to con.video and not to the byte stream of the host, so the checks
  // use videotext instead of shown().
  con.screenMode = 2;
  cfg.colourStyle = {0, 1, 2, 0};
  applycolours(con, 0);
  run("nn");
  std::string screen = videotext(con);
  EXPECT_NE(screen.find("  Screen I/O uses direct video writes  "), std::string::npos) << screen;
  // The sample: "Normal text " normal, " Highlights " highlighted, " Status "
  // in the status attribute.
  size_t at = screen.find("  Screen colors: Normal text ");
  ASSERT_NE(at, std::string::npos);
  // For row r and column c the text offset is 81 * r + c, and at / 81 gives r, so the difference
  // is 80 * r + c. For example, offset 1458 is the start of row 18 and gives cell 1440.
  size_t cell = at - at / 81;  // the text has a line end after every 80 cells
  auto attr = [&](size_t c) { return con.video[c * 2 + 1]; };
  // The offsets count from the start of the line: "  Screen colors: " takes 17 cells, "Normal text
  // " 12 more up to 29, and " Highlights " another 12 up to 41. The blanks around a sample word
  // belong to its attribute.
  EXPECT_EQ(attr(cell + 17), attrbyte(con, 0));  // 'N'
  EXPECT_EQ(attr(cell + 29), attrbyte(con, 1));  // ' ' before Highlights
  EXPECT_EQ(attr(cell + 41), attrbyte(con, 2));  // ' ' before Status
  EXPECT_EQ(attr(cell + 42), attrbyte(con, 2));  // 'S'
}

// Gives nearly every question a reply that differs from its default, then checks the fields, the
// tables and the order of the prompts. The Screen I/O question keeps its default of DOS calls,
// which is why the raw mode question appears too.
TEST_F(ConfigDialogTest, EveryQuestionWritesItsField) {
  Answers a;
  a.drive1 = "b";
  a.drive2 = "c";
  a.files = "1234\r";
  a.subdirs = "56\r";
  a.disks = "78\r";
  a.arc = "y";
  a.bak = "n";
  a.width = "132\r";
  a.lines = "66\r";
  a.margin = "70000\r";  // low 16 bits: 4464
  a.oneLine = "y";
  a.truncate = "y";
  a.pause = "y";
  a.dup = "y";
  a.size = "n";
  a.date = "y";
  a.time = "y";
  a.seconds = "n";
  a.volume = "n";
  a.subdir = "n";
  a.arcName = "n";
  a.comment = "n";
  a.category = "n";
  a.dateStyle = "2\r";
  a.expert = "y";
  a.pfLayout = "n";
  // The "y" agrees to a new list, each specification ends with Enter, and the empty line closes
  // the list.
  a.exceptions = "y*.BAK\rTEMP\r\r";
  run(walk(a));

  // One drive letter sets two fields: the root directory and the search pattern for all files in
  // it.
  EXPECT_EQ(cfg.driveRoot, (std::array<std::string, 2>{"B:\\", "C:\\"}));
  EXPECT_EQ(cfg.driveSpec, (std::array<std::string, 2>{"B:\\*.*", "C:\\*.*"}));
  EXPECT_EQ(cfg.maxFiles, 1234);
  EXPECT_EQ(cfg.maxSubdirs, 56);
  EXPECT_EQ(cfg.maxDisks, 78);
  EXPECT_EQ(cfg.extractArc, 1);
  EXPECT_EQ(cfg.makeBakFiles, 0);
  EXPECT_EQ(cfg.printerWidth, 132);
  EXPECT_EQ(cfg.linesPerPage, 66);
  EXPECT_EQ(cfg.leftMargin, 4464);
  EXPECT_EQ(cfg.truncateLines, 1);
  EXPECT_EQ(cfg.pauseAtPageEnd, 1);
  EXPECT_EQ(cfg.printDupFlag, 1);
  EXPECT_EQ(cfg.printSize, 0);
  EXPECT_EQ(cfg.printTime, 1);
  EXPECT_EQ(cfg.printSeconds, 0);
  for (int16_t f :
       {cfg.printVolume, cfg.printSubdir, cfg.printArcName, cfg.printComment, cfg.printCategory})
    EXPECT_EQ(f, 0);
  EXPECT_EQ(cfg.dateStyle, 2);
  // The order of the date parts is derived from the style number, so both must change together;
  // style 2 is yy/mm/dd.
  EXPECT_EQ(cfg.dateOrder,
            (std::array<DatePart, 3>{DatePart::Year, DatePart::Month, DatePart::Day}));
  EXPECT_EQ(cfg.expertMode, 1);
  EXPECT_EQ(cfg.ibmPfLayout, 0);
  ASSERT_EQ(cfg.exceptions.size(), 2u);
  EXPECT_EQ(cfg.exceptions[0].name, "*");
  EXPECT_EQ(cfg.exceptions[0].ext, "BAK");
  EXPECT_EQ(cfg.exceptions[1].name, "TEMP");
  EXPECT_EQ(cfg.exceptions[1].ext, "");
  // The new limits are in force for the tables.
  EXPECT_EQ(cat.maxFiles(), 1234);
  EXPECT_EQ(cat.maxSubdirs(), 56);
  EXPECT_EQ(cat.maxDisks(), 78);

  // The questions in order, with the current values as defaults.
  std::string all = shown();
  // Each search starts behind the previous match, so a prompt that appears too early counts as
  // missing. The last entry requires the settings to be shown again after the questions.
  size_t at = 0;
  for (std::string_view q :
       {"Enter first disk drive to be used for diskette indexing? B",
        "Enter second disk drive to be used for diskette indexing? C",
        "Note: this does not change the logged drive\n"
        "(the drive used for Get/Write if not explicitly specified).\n",
        "Enter max number of files: 1234\n",
        "Enter max number of subdirectories (at least 1): 56\n",
        "Enter max number of disks: 78\n",
        "Do you want to extract info from .ARC files? Y\n",
        "Do you want to create .BAK files? N\n",
        "Enter printer width (columns): 132\n",
        "Enter (printable) lines per page on printer: 66\n",
        "Enter number of spaces for left margin: 70000\n",
        "Print all info on the same line if possible? Y\n",
        "Truncate long lines? Y\n",
        "Pause at end of page? Y\n",
        "Flag duplicate file names? Y\n",
        "Print file sizes? N\n",
        "Print file update dates? Y\n",
        "Include time? Y\n",
        "Include seconds? N\n",
        "Print volume name? N\n",
        "Print subdirectory names? N\n",
        "Print .ARC file name for members of .ARC file? N\n",
        "Print comments? N\n",
        "Print categories? N\n",
        "Date style, 0=mm/dd/yy, 1=dd/mm/yy, 2=yy/mm/dd, 3=01-Jan-87: 2\n",
        "Start in expert mode (menu display off)? Y\n",
        "PF key layout matching IBM PC? N\n",
        "Do you want to change the exception list? Y\nEnter new exception list (one per line)\n"
        "Filespec: *.BAK\nFilespec: TEMP\nFilespec: \n",
        "Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: D\n",
        "Want raw mode (faster screen I/O)? N\n",
        "Do you want to change the screen colors? N\n",
        "Current configuration info:"}) {
    size_t found = all.find(q, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << q << "\nin\n"
                                        << all.substr(at);
    at = found + q.size();
  }
}

TEST_F(ConfigDialogTest, EnterKeepsEveryValue) {
  // A copy taken before the run is compared with the result, so the limits are checked without
  // repeating the defaults. The prompts are checked as well, since Enter must echo the value that
  // was kept.
  Config before = cfg;
  run(walk(Answers{}));
  EXPECT_EQ(cfg.maxFiles, before.maxFiles);
  EXPECT_EQ(cfg.maxSubdirs, before.maxSubdirs);
  EXPECT_EQ(cfg.maxDisks, before.maxDisks);
  EXPECT_EQ(cfg.printDate, 1);
  EXPECT_EQ(cfg.printSeconds, 1);
  EXPECT_EQ(cfg.oneLine, 1);
  EXPECT_EQ(cfg.exceptions.size(), 1u);
  EXPECT_TRUE(shows("Enter max number of files: 3000\n"));
  EXPECT_TRUE(shows("Print file update dates? Y\n"));
  EXPECT_FALSE(shows("Limited to "));
}

// Checks the order of the steps: a typed number is first cut to 16 bits and then limited. So -1
// becomes 65535 and is lowered to 16379, while 70000 becomes 4464 and 65537 becomes 1, both within
// range and without a message. Zero is accepted for files and disks, but subdirectories are raised
// to 1.
TEST_F(ConfigDialogTest, LimitsAreKeptInRange) {
  struct Case {
    const char* files;
    const char* subdirs;
    const char* disks;
    uint16_t maxFiles, maxSubdirs, maxDisks;
    bool limitedMessage;
  } cases[] = {
      {"20000\r", "20000\r", "20000\r", 16379, 16379, 16379, true},
      {"16379\r", "0\r", "0\r", 16379, 1, 0, false},
      {"-1\r", "-1\r", "-1\r", 16379, 16379, 16379, true},   // 0xFFFF
      {"70000\r", "65537\r", "65536\r", 4464, 1, 0, false},  // low 16 bits
      {"16380\r", "16380\r", "16380\r", 16379, 16379, 16379, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    Answers a;
    a.files = c.files;
    a.subdirs = c.subdirs;
    a.disks = c.disks;
    run(walk(a));
    EXPECT_EQ(cfg.maxFiles, c.maxFiles);
    EXPECT_EQ(cfg.maxSubdirs, c.maxSubdirs);
    EXPECT_EQ(cfg.maxDisks, c.maxDisks);
    // The message belongs to the file limit and must stand between that question and the next.
    EXPECT_EQ(shows("\nLimited to 16379\nEnter max number of subdirectories"), c.limitedMessage)
        << shown();
    // Subdirectories and disks are lowered silently: the count stays at one even in the cases
    // where all three numbers are too large.
    EXPECT_EQ(count(shown(), "Limited to "), c.limitedMessage ? 1u : 0u);
    // The Config alone would not prove that the tables were reallocated, so the capacity of the
    // catalogue is checked too.
    EXPECT_EQ(cat.maxFiles(), c.maxFiles);
  }
}

// A switch that depends on another is set to 0 when the other is declined, and its question is not
// asked. Declining dates therefore clears both time and seconds, while declining time clears only
// seconds.
TEST_F(ConfigDialogTest, DependentSwitchesAreClearedAndSkipped) {
  struct Case {
    const char* what;
    std::function<void(Answers&)> answer;
    int16_t oneLine, truncate, date, time, seconds;
    std::vector<std::string_view> skipped;
  } cases[] = {
      {"no dates",
       [](Answers& a) { a.date = "n", a.time = a.seconds = ""; },
       1,
       1,
       0,
       0,
       0,
       {"Include time? ", "Include seconds? "}},
      {"no time",
       [](Answers& a) { a.time = "n", a.seconds = ""; },
       1,
       1,
       1,
       0,
       0,
       {"Include seconds? "}},
      {"no seconds", [](Answers& a) { a.seconds = "n"; }, 1, 1, 1, 1, 0, {}},
      {"separate lines",
       [](Answers& a) { a.oneLine = "n", a.truncate = ""; },
       0,
       0,
       1,
       1,
       1,
       {"Truncate long lines? "}},
      {"one line, no truncation", [](Answers& a) { a.truncate = "n"; }, 1, 0, 1, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All five start at 1, so a 0 afterwards can only come from this walk and not from an earlier
    // case.
    cfg.oneLine = cfg.truncateLines = cfg.printDate = cfg.printTime = cfg.printSeconds = 1;
    Answers a;
    c.answer(a);
    run(walk(a));
    EXPECT_EQ(cfg.oneLine, c.oneLine);
    EXPECT_EQ(cfg.truncateLines, c.truncate);
    EXPECT_EQ(cfg.printDate, c.date);
    EXPECT_EQ(cfg.printTime, c.time);
    EXPECT_EQ(cfg.printSeconds, c.seconds);
    for (std::string_view q : c.skipped) EXPECT_FALSE(shows(q)) << q;
  }
}

TEST_F(ConfigDialogTest, DateStyleAboveThreeAsksAgain) {
  Answers a;
  // Neither 4 nor -1 lies between 0 and 3, so both are refused and the prompt appears three times
  // before 3 is taken.
  a.dateStyle = "4\r-1\r3\r";
  run(walk(a));
  EXPECT_EQ(cfg.dateStyle, 3);
  EXPECT_EQ(cfg.dateOrder,
            (std::array<DatePart, 3>{DatePart::Day, DatePart::Month, DatePart::Year}));
  EXPECT_EQ(count(shown(), "Date style, 0=mm/dd/yy, 1=dd/mm/yy, 2=yy/mm/dd, 3=01-Jan-87: "), 3u);
  EXPECT_TRUE(shows("  Dates are printed as 01-Jan-87\n"));
}

// Answering "n" keeps the old list, while "y" drops it even if nothing is entered afterwards. In
// the second case the name is cut to eight characters, and because the ninth is not a dot the
// extension stays empty.
TEST_F(ConfigDialogTest, ExceptionListReplacedOrEmptied) {
  struct Case {
    const char* keys;
    SpecList expect;
  } cases[] = {
      {"n", {{"COMMAND", "COM"}}},
      {"yREAD.ME\rABCDEFGHI.TX\r\r", {{"READ", "ME"}, {"ABCDEFGH", ""}}},
      {"y\r", {}},
      {"yA.B\r\x1b", {}},  // ESC drops the list typed so far
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Starting from one known entry makes a kept list distinguishable from an emptied one.
    cfg.exceptions = {{"COMMAND", "COM"}};
    Answers a;
    a.exceptions = c.keys;
    run(walk(a));
    ASSERT_EQ(cfg.exceptions.size(), c.expect.size());
    for (size_t i = 0; i < c.expect.size(); ++i) {
      EXPECT_EQ(cfg.exceptions[i].name, c.expect[i].name);
      EXPECT_EQ(cfg.exceptions[i].ext, c.expect[i].ext);
    }
  }
}

// The mode chosen decides the follow-up: colour asks about snow, DOS calls ask about raw mode, and
// monochrome asks nothing and clears the snow flag. Choosing DOS calls leaves the video segment as
// it was, and choosing a direct mode leaves raw mode as it was.
TEST_F(ConfigDialogTest, ScreenIoModes) {
  struct Case {
    const char* what;
    uint16_t mode, snow;
    int16_t raw;
    std::string answer;  // the Screen I/O answer and what follows it
    uint16_t wantMode, wantSegment, wantSnow;
    int16_t wantRaw;
    bool rawBit;
  } cases[] = {
      {"monochrome clears snow", 2, 1, 0, "m", 1, 0xB000, 0, 0, false},
      {"colour, snow default kept on", 0, 1, 0, "c\r", 2, 0xB800, 1, 0, false},
      {"colour, snow default kept off", 0, 0, 0, "c\r", 2, 0xB800, 0, 0, false},
      {"colour, snow wanted", 1, 0, 0, "Cy", 2, 0xB800, 1, 0, false},
      {"Enter takes the current mode", 2, 0, 0, "\r\r", 2, 0xB800, 0, 0, false},
      {"other keys ask again", 0, 0, 0, "x1m", 1, 0xB000, 0, 0, false},
      {"DOS calls, raw", 2, 0, 0, "dy", 0, 0xB800, 0, 1, true},
      {"DOS calls, cooked again", 0, 0, 1, "dn", 0, 0xB800, 0, 0, false},
      {"a direct mode keeps raw mode", 0, 0, 1, "m", 1, 0xB000, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con.screenMode = c.mode;
    con.videoSegment = 0xB800;
    con.snowCheck = c.snow;
    cfg.rawMode = c.raw;
    // A fresh state followed by setrawmode brings the device in line with cfg.rawMode before the
    // dialog starts. Otherwise the raw bit checked below could be left from the previous case.
    cfg.rawState = RawModeState{};
    setrawmode(con, cfg.rawState, cfg.rawMode != 0, 1);
    Answers a;
    a.screenIo = c.answer;
    // The reply to the raw mode question, where it is asked, is already part of c.answer; a second
    // one here would go to the colour question.
    a.rawMode = "";
    run(walk(a));
    EXPECT_EQ(con.screenMode, c.wantMode);
    EXPECT_EQ(con.videoSegment, c.wantSegment);
    EXPECT_EQ(con.snowCheck, c.wantSnow);
    EXPECT_EQ(cfg.rawMode, c.wantRaw);
    EXPECT_EQ((cfg.rawState.deviceInfo & 0x20) != 0, c.rawBit);
  }
}

TEST_F(ConfigDialogTest, ScreenIoQuestionsGoToTheBottomRow) {
  Answers a;
  a.screenIo = "d";
  a.rawMode = "\r";
  run(walk(a));
  // The raw bytes are searched because the cursor position is the point: the escape sequence moves
  // to row 25, column 1, right before the question.
  EXPECT_NE(host.screen.bytes.find("\x1b[25;1HWant raw mode (faster screen I/O)? "),
            std::string::npos);

  // Into a direct mode: the snow question stands on the bottom row, below
  // the questions that DOS calls showed, which the screen keeps.
  a.screenIo = "c";
  a.rawMode = "";
  a.colours = "";
  // The script stops right after "c", without the closing "nn". The snow question finds no key,
  // configure ends with FakeExit, and the screen stays as it was at that moment.
  host.keys.type("yn" + a.keys());
  EXPECT_THROW(configure(con, cfg, cat, loader, setup, 1), FakeExit);
  std::string screen = videotext(con);
  // Rows count from 0 and take 81 characters each, so row 24 is the bottom one. The 23 questions
  // from the disk limit to the exception list fill rows 0 to 22, and the Screen I/O question is on
  // row 23.
  EXPECT_EQ(screen.substr(24 * 81, 37), "Do you suffer from snow and flicker: ");
  EXPECT_EQ(screen.find("Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: C"),
            23 * 81);
  EXPECT_EQ(screen.substr(22 * 81, 43), "Do you want to change the exception list? N");
  EXPECT_EQ(screen.substr(0, 30), "Enter max number of disks: 300");
}

TEST_F(ConfigDialogTest, NotesAsksForSubdirectoriesWithoutHint) {
  // This console uses the same host and Config as con but has the early form. Since run passes
  // con, the test calls configure itself and repeats the check that all keys were read.
  Console early(host, cfg, ConsoleForm::Early);
  setup.form = DialogForm::Notes;
  Answers a;
  a.drive1 = a.drive2 = "a";  // the early drive question has no default
  a.subdirs = "0\r";
  a.screenIo = "d";
  host.keys.script = walk(a);
  configure(early, cfg, cat, loader, setup, 1);
  EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
  // Only the hint is missing from the prompt; the minimum of 1 is still applied to the typed 0.
  EXPECT_EQ(cfg.maxSubdirs, 1);
  EXPECT_TRUE(shows("Enter max number of subdirectories: 0"));
  EXPECT_FALSE(shows("(at least 1)"));
}

TEST_F(ConfigDialogTest, ReadingAConfigurationFileShowsItsValues) {
  std::string other = dir.path("OTHER.CNF");
  cfg.printerWidth = 132;
  cfg.maxDisks = 50;
  putconf(con, cfg, loader.drivecheck, other);
  // After the file is written the fields go back to their old values, so 132 columns and 50 disks
  // can only come from reading the file.
  cfg.printerWidth = 80;
  cfg.maxDisks = 300;
  cfg.configFileName = other;

  // The second "y" asks to read a file and Enter accepts the default name; "nn" then declines
  // further changes and saving.
  run("yy\r"
      "nn");
  EXPECT_EQ(cfg.printerWidth, 132);
  EXPECT_TRUE(shows("Enter configuration file name (default is " + other + "):\n"));
  EXPECT_NE(lastdisplay().find("  Printer is 132 columns wide"), std::string::npos)
      << lastdisplay();
  EXPECT_EQ(cat.maxDisks(), 50);  // limits read are applied like typed ones

  // A file that is not there: the message, then the same configuration.
  run("yyNONE.CNF\r nn");
  EXPECT_TRUE(shows(wrapped("Configuration file " + dir.path("NONE.CNF") +
                            " not found, configuration unchanged - hit any key")));
  EXPECT_EQ(cfg.configFileName, dir.path("NONE.CNF"));
  EXPECT_NE(lastdisplay().find("  Printer is 132 columns wide"), std::string::npos);

  // ESC at the name prompt reads nothing.
  run("yy\x1bnn");
  EXPECT_TRUE(shows("*** Command aborted ***"));
  EXPECT_FALSE(shows("not found"));
}

TEST_F(ConfigDialogTest, SaveOfferWritesTheFileUnlessEscaped) {
  std::string name = dir.path("SAVED.CNF");
  cfg.configFileName = name;
  cfg.printerWidth = 100;
  // No changes, yes to saving, and Enter for the default name.
  run("ny\r");
  EXPECT_TRUE(shows(
      "\nDo you want to save configuration info? Y\nEnter configuration file name (default is " +
      name));
  std::optional<std::string> saved = dir.read("SAVED.CNF");
  ASSERT_TRUE(saved);

  // The file holds exactly what putconf writes for this Config.
  putconf(con, cfg, loader.drivecheck, dir.path("REF.CNF"));
  EXPECT_EQ(*saved, dir.read("REF.CNF").value_or(""));

  cfg.configFileName = dir.path("NOT.CNF");
  // ESC at the name prompt cancels the save, so no file may appear under the default name.
  run("ny\x1b");
  EXPECT_FALSE(dir.read("NOT.CNF"));
}

/// Twenty disks in core for the limit tests.
std::string twentydisks() {
  // Each disk holds one file, so disk and file counts are both 20, and the last name, D19, shows
  // that the list is complete.
  std::string d;
  for (int i = 0; i < 20; ++i)
    d += "disk D" + std::to_string(i) + "\nfile F" + std::to_string(i) + ".TXT comment=c\n";
  return d;
}

TEST_F(ConfigDialogTest, LimitsWithACatalogueInCoreNeedConsent) {
  for (bool erase : {false, true}) {
    SCOPED_TRACE(erase ? "erase" : "keep");
    // Each round needs a loaded catalogue of its own, because the erase round leaves the tables
    // empty and sized for 50 disks.
    ASSERT_EQ(allocatecatalogue(cat, host, 300, 600, 3000), 1);
    cat.fileName = catalogue(twentydisks());
    loader.databaseNameGiven = true;
    getdlr(con, cat, loader);
    ASSERT_EQ(cat.numDisks, 20);

    Answers a;
    a.disks = "50\r";
    host.keys.script = walk(a);
    // Inserted before the last key, the reply comes after "no more changes" and before the save
    // question, which is where consent is asked for.
    host.keys.script.insert(host.keys.script.size() - 1, erase ? "y" : "n");
    run(host.keys.script);
    EXPECT_TRUE(
        shows("\nSize limits cannot be changed with a database in core.\nDo you want to erase data "
              "in core? " +
              std::string(erase ? "Y" : "N")));
    if (erase) {
      EXPECT_EQ(cfg.maxDisks, 50);
      EXPECT_EQ(cat.maxDisks(), 50);
      EXPECT_EQ(cat.numDisks, 0);
      EXPECT_EQ(cat.numFiles, 0);
      // Newly allocated tables are not quite empty: they hold the entry "Root", so the
      // subdirectory count starts at 1.
      ASSERT_EQ(cat.numSubdirs, 1);
      EXPECT_EQ(cat.subdirs[0].path, "Root");
      EXPECT_TRUE(shows("Freeing previously used space, may take a while for large database..."));
    } else {
      // A refusal must also undo the typed limit in the Config, or it would no longer match the
      // tables that stay in use.
      EXPECT_EQ(cfg.maxDisks, 300);
      EXPECT_EQ(cat.maxDisks(), 300);
      EXPECT_EQ(cat.numDisks, 20);
      EXPECT_EQ(cat.numFiles, 20);
      EXPECT_EQ(cat.disks[19].name.substr(0, 3), "D19");
    }
    // The erase round leaves 50 here; the setting must again match the 300 disks that the tables
    // are allocated for below.
    cfg.maxDisks = 300;
  }

  // Unchanged limits ask nothing and keep the catalogue.
  ASSERT_EQ(allocatecatalogue(cat, host, 300, 600, 3000), 1);
  loader.databaseNameGiven = true;
  getdlr(con, cat, loader);
  run(walk(Answers{}));
  EXPECT_FALSE(shows("Size limits cannot be changed"));
  EXPECT_EQ(cat.numDisks, 20);
}

TEST_F(ConfigDialogTest, TablesTooLargeForMemory) {
  const std::string message =
      "Not enough memory.  Try again with smaller limits, \nESC to abort (back to DOS), any other "
      "key to continue: ";

  // Any key but ESC: the dialog again, with no tables left, so that even
  // unchanged limits are allocated anew at its end.
  host.memory = 200000;
  Answers huge;
  huge.files = "16379\r";
  Answers small;
  small.files = "100\r";
  std::string keys = walk(huge);
  // The insertion goes before the final save reply. The script thus reads: large limit, no more
  // changes, "x" to go on after the message, a second walk with 100 files, no more changes, no
  // save.
  keys.insert(keys.size() - 1, "x" + std::string("yn") + small.keys() + "n");
  run(keys);
  EXPECT_EQ(count(shown(), message), 1u);
  EXPECT_TRUE(cat.allocated);
  EXPECT_EQ(cat.maxFiles(), 100);
  EXPECT_EQ(cfg.savedMaxFiles, 100);
  EXPECT_EQ(count(host.screen.controlbytes, "\a"), 3u);

  // ESC: the console mode found at start is back, the screen cleared, and
  // the program ends with status 1.
  cfg.rawMode = 1;
  setrawmode(con, cfg.rawState, true, 1);
  // Makes sure that raw mode is really on, since the check after the exit would otherwise pass
  // without anything being restored.
  ASSERT_NE(cfg.rawState.deviceInfo & 0x20, 0);
  // The reply to the save question is cut off and ESC takes its place, so it answers the memory
  // message. The program then ends before it could offer to save.
  host.keys.type(walk(huge).substr(0, walk(huge).size() - 1) + "\x1b");
  host.screen.bytes.clear();
  try {
    configure(con, cfg, cat, loader, setup, 1);
    ADD_FAILURE() << "did not end";
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_TRUE(shows(message)) << shown();
  EXPECT_EQ(cfg.rawState.deviceInfo & 0x20, 0);
  // The two sequences move the cursor home and clear the screen; they must be the last output
  // before the program ends.
  EXPECT_TRUE(host.screen.bytes.ends_with("\x1b[H\x1b[2J"));
  EXPECT_FALSE(cat.allocated);
}

TEST_F(ConfigDialogTest, AfterAFailedAllocationUnchangedLimitsAreAllocatedAgain) {
  // A file limit of 0 is the saved value that a failed allocation leaves:
  // the tables are still allocated anew when nothing else changed.
  Answers a;
  a.files = "0\r";
  std::string keys = "yn" + a.keys() + "n" + "x" + "nn";
  // The search starts behind the replies and finds the "x" at index 34: 2 opening keys, 31 for the
  // replies and one "n". Memory is therefore short while fewer than 35 keys have been read, so the
  // first allocation fails and the one after "x" succeeds.
  host.shortUntilKey = keys.find('x', 2 + a.keys().size()) + 1;
  run(keys);
  EXPECT_TRUE(shows("Not enough memory.  Try again with smaller limits, "));
  EXPECT_TRUE(cat.allocated);
  EXPECT_EQ(cat.maxFiles(), 0);
  EXPECT_EQ(cat.maxDisks(), 300);
  ASSERT_EQ(cat.numSubdirs, 1);
  EXPECT_EQ(cat.subdirs[0].path, "Root");
}

TEST_F(ConfigDialogTest, StartUpWithoutConfigurationFile) {
  loader.databaseNameGiven = true;
  setup.givenName = dir.path("DISKLORE.CNF");
  // The space answers "hit any key", "n" declines changes, and "y" with Enter saves under the
  // default name, which is the file that was missing.
  run(" n"
      "y\r",
      0);
  std::string all = shown();
  std::string notfound = wrapped("Configuration file " + dir.path("DISKLORE.CNF") +
                                 " not found, configuration unchanged - hit any key") +
                         "\n";
  ASSERT_NE(all.find(notfound), std::string::npos) << all;
  // The message stays; the display follows below it.
  EXPECT_NE(all.find(notfound + "\nCurrent configuration info:\n"), std::string::npos) << all;
  EXPECT_TRUE(shows("\nDo you want to save configuration info? Y\n"));
  EXPECT_FALSE(shows("Name of input file"));
  // The name was marked as given before the start, but on this path nothing is loaded and the mark
  // is cleared.
  EXPECT_FALSE(loader.databaseNameGiven);
  EXPECT_TRUE(cat.allocated);
  EXPECT_EQ(cat.maxFiles(), 3000);
  EXPECT_EQ(cat.numDisks, 0);
  ASSERT_TRUE(dir.read("DISKLORE.CNF"));
  EXPECT_EQ(dir.read("DISKLORE.CNF")->size(), 185u);
}

TEST_F(ConfigDialogTest, StartUpWithConfigurationFileAllocatesAndLoads) {
  // These limits differ from the defaults that mode 0 sets first, so finding them in the tables
  // proves that the file was read before the allocation.
  cfg.maxFiles = 500;
  cfg.maxDisks = 30;
  cfg.maxSubdirs = 40;
  putconf(con, cfg, loader.drivecheck, dir.path("DISKLORE.CNF"));
  cat.fileName = catalogue(twentydisks());
  loader.databaseNameGiven = true;
  setup.givenName = dir.path("DISKLORE.CNF");
  // The script is empty: with a readable file and a database name given, the start must not ask
  // anything.
  run("", 0);
  EXPECT_TRUE(shows("Configuration initialized from file " + dir.path("DISKLORE.CNF")));
  EXPECT_FALSE(shows("Current configuration info:"));
  EXPECT_EQ(cat.maxFiles(), 500);
  EXPECT_EQ(cat.maxDisks(), 30);
  EXPECT_EQ(cat.maxSubdirs(), 40);
  EXPECT_EQ(cat.numDisks, 20);
  EXPECT_TRUE(cat.loaded);
}

TEST_F(ConfigDialogTest, StartUpTablesTooLargeGoOnAsTheDialog) {
  // The file's limits do not fit: after the message the dialog runs and at
  // its end offers to save instead of loading.
  cfg.maxFiles = 16379;
  putconf(con, cfg, loader.drivecheck, dir.path("DISKLORE.CNF"));
  host.memory = 200000;
  setup.givenName = dir.path("DISKLORE.CNF");
  Answers small;
  small.files = "10\r";
  // The leading space goes on after the memory message; the rest is an ordinary walk with a limit
  // of 10 files that fits. Its last "n" answers the offer to save.
  run(" yn" + small.keys() + "nn", 0);
  EXPECT_TRUE(shows("Not enough memory.  Try again with smaller limits, "));
  EXPECT_EQ(cat.maxFiles(), 10);
  EXPECT_FALSE(shows("Name of input file"));
  EXPECT_TRUE(shows("\nDo you want to save configuration info? N\n"));
}

}  // namespace
}  // namespace dlr
