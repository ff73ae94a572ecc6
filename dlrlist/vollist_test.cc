#include "dlrlist/vollist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/cataloguetest.h"
#include "tests/support/golden.h"

namespace dlr {
namespace {

// Six disks. WORK's comment and category fit a wide line; GAMES has two
// disk comment entries (the last counts) and a subdirectory comment that is
// not the disk's; UTILS has only a long category; BACKUP_1988 has month 13
// in its date and no comment entry; EMPTY has a comment entry without
// texts; ARCHIVE's comment and category are both too long for one line.
// WORK and UTILS share their free space and their date.
constexpr const char* Fixture = R"(
disk WORK free=1024 total=362496 date=03/27/88
diskcomment "Letters and reports" category=Business
file LETTER.DOC size=2048
disk GAMES free=20480 total=1213952 date=11/05/87 boot=Y
subdir \ARCADE label=arcade
diskcomment "Old comment"
file PAC.EXE dir=arcade size=40000
dircomment arcade "Not a disk comment"
diskcomment "Arcade and adventure games from the club library, volume two of three" category=Games
disk UTILS free=1024 total=362496 date=03/27/88
diskcomment category="Utilities, compression, file management and disk repair tools"
file PKARC.COM
disk BACKUP_1988 free=0 total=730112 date=0x11A1
file A.BAK size=730112
disk EMPTY free=362496 total=362496 date=01/01/80 files=0
diskcomment
disk ARCHIVE free=512 total=1457664 date=07/04/88
diskcomment "Correspondence with the users group, the newsletter editors and the software library, 1986 to 1988." category="Archived correspondence 1"
file MAIL.TXT
)";

// The golden files beside this test.

class VolListTest : public SelectionTest {
 protected:
  void SetUp() override {
    load(Fixture);
    host.memfiles.putdirectory("/X:");
  }

  // Runs the volume list on the keys; every key must be read.
  void run(const std::string& script, int quick = 0) {
    keys(script);
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
    vollist(con, cfg, cat, sink, DriveCheck{}, start, option, quick);
    EXPECT_TRUE(allkeysread()) << script << "\n" << shown();
  }
  // A message with its key prompt, read without the highlight switches.
  bool told(const std::string& message) const {
    return host.screen.textbytes.find(message + " - hit any key") != std::string::npos;
  }
  // The report written to X:OUT.TXT.
  std::string report() const { return host.memfiles.content("X:OUT.TXT").value_or("<no file>"); }
  void style(int dateStyle) {
    cfg.dateStyle = static_cast<int16_t>(dateStyle);
    setdateorder(cfg);
  }
  // Each text shown, after the one before it.
  template <size_t N>
  void expectinorder(const char* const (&texts)[N]) const {
    size_t at = 0;
    for (const char* t : texts) {
      size_t found = shown().find(t, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << shown();
      at = found;
    }
  }
  // The volume names in the order they appear in the text.
  std::vector<std::string> order(const std::string& text) const {
    std::vector<std::pair<size_t, std::string>> found;
    for (const char* name : {"WORK", "GAMES", "UTILS", "BACKUP_1988", "EMPTY", "ARCHIVE"}) {
      size_t at = text.find(std::string(name) + std::string(11 - std::string(name).size(), ' '));
      if (at != std::string::npos) found.push_back({at, name});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.second);
    return names;
  }

  OutputSink sink;
  uint16_t option = 0;
  DateTime start{1988, 3, 27, 9, 5, 0, 0, 0};
};

// The golden files were written by this implementation once and then read
// line by line against the layout rules: the 72-column disk line with its
// field widths (11, 11, 13, 9, 9, then the date and the bootable mark), the
// heading "        TEST.DIR Volume Listing 9:05  March 27, 1988          page
// N" and the column header two blanks in, the left margin before every
// line, the comment two blanks after the disk line when margin + 74 +
// length + 2 fits the width, else on the next line margin + 5 in, the
// category in parentheses after it or margin + 4 in on a line of its own,
// the page break before the disk whose lines would pass the page length
// (form feed, heading, page number + 1), "\f\r" at the end, and CR LF line
// ends throughout.
TEST_F(VolListTest, DiskFileWithHeadersMarginAndComments) {
  cfg.printerWidth = 132;
  cfg.leftMargin = 3;
  cfg.linesPerPage = 8;
  run("0YDX:OUT.TXT\rYY");
  EXPECT_EQ(report(), golden("vollist_headers.txt"));
  EXPECT_EQ(con.report, &host.standardoutput());
}

TEST_F(VolListTest, DiskFileWithoutHeadersHasNoPages) {
  cfg.linesPerPage = 3;
  run("UNDX:OUT.TXT\rN");
  EXPECT_FALSE(shows("left margin")) << shown();
  EXPECT_EQ(report(), golden("vollist_noheaders.txt"));
}

TEST_F(VolListTest, EveryDateStyle) {
  for (int s : {1, 2, 3}) {
    style(s);
    run("1YDX:OUT.TXT\rY");
    EXPECT_EQ(report(), golden("vollist_style" + std::to_string(s) + ".txt")) << s;
    host.files().remove("X:OUT.TXT");
  }
}

TEST_F(VolListTest, ExportFiles) {
  style(3);  // the export line keeps the numeric date
  cfg.leftMargin = 5;
  run("2YE,X:OUT.TXT\r");
  EXPECT_FALSE(shows("headers")) << shown();
  EXPECT_EQ(report(), golden("vollist_export.txt"));
  host.files().remove("X:OUT.TXT");
  run("2NE\tX:OUT.TXT\r");
  EXPECT_EQ(report(), golden("vollist_export_plain.txt"));
}

TEST_F(VolListTest, QuickListsOnTheScreenAtOnceLatestFirst) {
  option = VolumeByDate;  // as the menu presets it for Ctrl-V
  run("x", 1);
  for (const char* question : {"Available sorting options", "Print comments", "Output to"})
    EXPECT_FALSE(shows(question)) << question;
  EXPECT_EQ(order(shown()), (std::vector<std::string>{"BACKUP_1988", "ARCHIVE", "UTILS", "WORK",
                                                      "GAMES", "EMPTY"}));
  EXPECT_TRUE(
      shows("\x1b[H\x1b[2J        TEST.DIR Volume Listing 9:05  March 27, 1988          page 1\r\n"
            "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable\r\n"))
      << shown();
  EXPECT_FALSE(shows("Letters and reports"));
  EXPECT_TRUE(shows("Hit any key for main menu..."));
}

TEST_F(VolListTest, TheThreeOrdersAndUnsorted) {
  struct Case {
    const char* key;
    uint16_t option;
    std::vector<std::string> want;
  } cases[] = {
      {"0", VolumeByName, {"ARCHIVE", "BACKUP_1988", "EMPTY", "GAMES", "UTILS", "WORK"}},
      // Equal free space and equal dates fall back to the names.
      {"1", VolumeByFreeSpace, {"EMPTY", "GAMES", "UTILS", "WORK", "ARCHIVE", "BACKUP_1988"}},
      {"2", VolumeByDate, {"BACKUP_1988", "ARCHIVE", "UTILS", "WORK", "GAMES", "EMPTY"}},
      {"U", VolumeUnsorted, {"WORK", "GAMES", "UTILS", "BACKUP_1988", "EMPTY", "ARCHIVE"}},
      {"u", VolumeUnsorted, {"WORK", "GAMES", "UTILS", "BACKUP_1988", "EMPTY", "ARCHIVE"}},
  };
  for (const Case& c : cases) {
    run(std::string(c.key) + "NSx");
    EXPECT_EQ(option, c.option) << c.key;
    EXPECT_EQ(order(shown()), c.want) << c.key;
  }
}

TEST_F(VolListTest, ShowsTheQuestionsAndTheLastDiskCommentEntry) {
  run("0YSx");
  const char* texts[] = {
      "\r\nAvailable sorting options:\r\n   ",
      " - volume name\r\n",
      " - unsorted\r\nEnter option 0,1,2,U, ESC to abort: 0\r\n",
      "Print comments? (Y/N): ",
      "Output to Printer, Screen, Disk or Export (P/S/D/E)? S\r\n",
      "Volume Listing",
      "Arcade and adventure games",
      "Hit any key for main menu...",
  };
  expectinorder(texts);
  EXPECT_FALSE(shows("Old comment"));
  EXPECT_FALSE(shows("Not a disk comment"));
}

TEST_F(VolListTest, EscapeAndInvalidOptions) {
  run("\x1b");
  EXPECT_FALSE(shows("hit any key")) << shown();
  EXPECT_FALSE(shows("Print comments"));
  // An extended key (F1) answers 0.
  for (const std::string& script :
       {std::string("3x"), std::string("Ax"), std::string("\0\x3bx", 3)}) {
    run(script);
    EXPECT_TRUE(told("Invalid sort option")) << shown();
    EXPECT_NE(shown().find('\a'), std::string::npos);
    EXPECT_FALSE(shows("Print comments"));
  }
}

TEST_F(VolListTest, NoMemoryForTheOrder) {
  host.memory = 1;
  option = VolumeByDate;
  run("x", 1);
  EXPECT_TRUE(told("Out of core in routine vollist")) << shown();
  EXPECT_FALSE(shows("Volume Listing"));
}

TEST_F(VolListTest, PrinterGetsTheReportAfterReadyPrinter) {
  cfg.printerWidth = 132;
  cfg.leftMargin = 3;
  cfg.linesPerPage = 8;
  run("0YPx");
  EXPECT_TRUE(shows("Ready printer")) << shown();
  EXPECT_FALSE(shows("Do you want headers"));
  EXPECT_EQ(host.printed, golden("vollist_headers.txt"));

  // Pausing at page ends readies the printer again instead of a form feed,
  // and the end sends none.
  cfg.pauseAtPageEnd = 1;
  host.printed.clear();
  run("0YPxx");
  std::string fed = golden("vollist_headers.txt");
  std::string plain;
  for (char c : fed.substr(0, fed.size() - 2))
    if (c != '\f') plain.push_back(c);
  EXPECT_EQ(host.printed, plain);
  size_t first = host.screen.textbytes.find("Ready printer");
  EXPECT_NE(host.screen.textbytes.find("Ready printer", first + 1), std::string::npos);
}

TEST_F(VolListTest, OutputErrorsAreToldAndTheStreamReset) {
  cfg.printerWidth = 132;
  cfg.leftMargin = 3;
  cfg.linesPerPage = 8;
  host.memfiles.writelimit = 300;
  ASSERT_GT(golden("vollist_headers.txt").size(), host.memfiles.writelimit);
  run("0YDX:OUT.TXT\rYYx");
  EXPECT_TRUE(told("Output error (full disk?)")) << shown();
  // The volume list tells it below the screen's text, not on the bottom row.
  EXPECT_TRUE(shows("\r\n\x1b[1;37;40mOutput error (full disk?)")) << shown();
  EXPECT_FALSE(shows("\x1b[25;1H")) << shown();
  // Nothing is left of the report: no file, no temporary one.
  EXPECT_EQ(report(), "<no file>");
  for (const auto& [name, bytes] : host.memfiles.files())
    EXPECT_EQ(name.find("OUT.TXT"), std::string::npos) << name;
  EXPECT_EQ(con.report, &host.standardoutput());
  EXPECT_EQ(sink.stream, &host.standardoutput());

  // A spooler that fails when the report is closed.
  host.spoolerfails = true;
  run("0NPxx");
  EXPECT_TRUE(told("Output error (full disk?)")) << shown();
  EXPECT_EQ(con.report, &host.standardoutput());
}

TEST_F(VolListTest, BreakAsksWhetherToAbort) {
  cfg.printerWidth = 132;
  cfg.leftMargin = 3;
  cfg.linesPerPage = 8;
  std::string full = golden("vollist_headers.txt");
  // The Ctrl-C is noticed after the first disk's lines; yes ends the
  // listing as if it were complete.
  run("0YDX:OUT.TXT\rYY\x03Y");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(report(), full.substr(0, full.find("   BACKUP_1988")) + "\f\r");
  EXPECT_FALSE(host.breakraised());

  host.files().remove("X:OUT.TXT");
  run("0YDX:OUT.TXT\rYY\x03N");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(report(), full);
}

TEST_F(VolListTest, ScreenPagesWaitAndABreakAsksToAbort) {
  con.screenRows = 6;  // pages of the heading and three disks
  run("0NSxx");
  const char* texts[] = {"page 1", "ARCHIVE", "EMPTY", "--More--",
                         "page 2", "GAMES",   "WORK",  "Hit any key for main menu..."};
  expectinorder(texts);
  EXPECT_FALSE(shows("page 3"));

  // The break noticed after the first line ends the list on yes.
  run("0NS\x03Yx");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(order(shown()), std::vector<std::string>{"ARCHIVE"});
  EXPECT_TRUE(shows("Hit any key for main menu..."));
}

TEST_F(VolListTest, HeadingNamesDisklorebeforeAnyLoad) {
  cat.loaded = false;
  option = VolumeByName;
  run("x", 1);
  EXPECT_TRUE(shows("        DISKLORE Volume Listing 9:05  March 27, 1988          page 1\r\n"))
      << shown();
}

TEST_F(VolListTest, CommentMovesOnlyWhenTheLineWouldBeTooLong) {
  // WORK's disk line counts 74, its comment 19 + 2 and its category 8 + 4.
  struct Case {
    int width, margin;
    const char* want;
  } cases[] = {
      {95, 0, "      N  Letters and reports\r\n    (Business)\r\n"},
      {94, 0, "      N\r\n     Letters and reports  (Business)\r\n"},
      {107, 0, "      N  Letters and reports  (Business)\r\n"},
      {106, 0, "      N  Letters and reports\r\n    (Business)\r\n"},
      {109, 2, "      N  Letters and reports  (Business)\r\n"},
      {96, 2, "      N\r\n       Letters and reports  (Business)\r\n"},
  };
  for (const Case& c : cases) {
    cfg.printerWidth = static_cast<int16_t>(c.width);
    cfg.leftMargin = static_cast<int16_t>(c.margin);
    run(c.margin ? "UYDX:OUT.TXT\rNY" : "UYDX:OUT.TXT\rN");
    std::string r = report();
    EXPECT_EQ(r.find("WORK"), static_cast<size_t>(c.margin)) << r;
    // The blanks before the bootable mark begin in column 65 of the line.
    EXPECT_EQ(r.compare(static_cast<size_t>(65 + c.margin), strlen(c.want), c.want), 0)
        << c.width << " " << c.margin << "\n"
        << r;
    host.files().remove("X:OUT.TXT");
  }
}

TEST_F(VolListTest, CommentMapNeedsNoRoomFromTheFileLimit) {
  // More disks than the file limit gives selection list entries.
  cat = Catalogue();
  ASSERT_TRUE(allocatecatalogue(cat, host, 20, 20, 2));
  load("disk A\ndisk B\ndisk C\ndisk D\ndiskcomment \"On D\"\ndisk E\ndiskcomment category=E\n");
  run("UYE;X:OUT.TXT\r");
  EXPECT_EQ(report(),
            "\"A          \";0;362496;0;0;1;1;88;N;\"\";\"\"\r\n"
            "\"B          \";0;362496;0;0;1;1;88;N;\"\";\"\"\r\n"
            "\"C          \";0;362496;0;0;1;1;88;N;\"\";\"\"\r\n"
            "\"D          \";0;362496;0;0;1;1;88;N;\"On D\";\"\"\r\n"
            "\"E          \";0;362496;0;0;1;1;88;N;\"\";\"E\"\r\n");
}

}  // namespace
}  // namespace dlr
