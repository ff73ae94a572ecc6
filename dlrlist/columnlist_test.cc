#include "dlrlist/columnlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dlrlist/menu.h"
#include "dlrlist/reports.h"
#include "tests/support/golden.h"
#include "tests/support/listertest.h"
#include "tools/fixture.h"

namespace dlr {
namespace {

// Two disks. WORK has four disk comment entries (the third with a category
// and no comment), a subdirectory with a comment entry, an .ARC file with a
// member, comments and categories of several lengths; BACKUP repeats two of
// WORK's files and has a date with month 13.
constexpr const char* Library = R"(
disk WORK free=1024 date=03/27/88
subdir \GAMES label=games
subdir \UTIL label=util
diskcomment "Work disk of the club" category=Business
diskcomment "Kept in the top drawer"
diskcomment category=Office
diskcomment "Not in a cover heading: after one without"
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
file LETTER.DOC size=2048 date=12/01/88 time=09:05:30 comment="To the editor" category=Mail
file PAC.ARC dir=games size=40000 date=06/15/88 time=18:30:08 label=pac
file PAC.EXE member=pac size=61234 date=06/14/88 time=18:29:58 comment="The game"
file README. dir=games size=512 date=01/02/88 time=08:00:00
dircomment games "Arcade games from the club library" category=Games
file PKARC.COM dir=util size=12242 date=02/01/87 time=01:00:00 category=Utilities
disk BACKUP free=4096 total=730112 date=04/01/88
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
file LETTER.DOC size=2100 date=12/02/88 time=10:00:00 comment="Second draft of the letter to the editor of the newsletter"
file OLD.TXT size=99 date=0x11A1 time=23:59:58
)";

// The golden files beside this test.

// Every print field on or off.
void setfields(Config& c, bool on) {
  for (int16_t* f :
       {&c.printDupFlag, &c.printSize, &c.printDate, &c.printTime, &c.printSeconds, &c.printVolume,
        &c.printSubdir, &c.printArcName, &c.printComment, &c.printCategory})
    *f = on;
}

// A date style, with the volume, the path and the comments left out for
// short lines.
void datestyle(Config& c, int style) {
  c.dateStyle = static_cast<int16_t>(style);
  setdateorder(c);
  c.printVolume = c.printSubdir = c.printComment = 0;
}

// Keys: every entry selected, unsorted, to the disk file X:OUT.TXT with
// headers.
constexpr const char* AllToFile = "\r\rDX:OUT.TXT\rY";

class ColumnListTest : public ListerTest<> {
 protected:
  ColumnListTest() {
    allocatecatalogue(l.cat, host, 20, 20, 100);
    l.start = DateTime{1988, 3, 27, 14, 5, 9, 0, 0};
    PrinterDefinition& d = l.def;
    d.defLoaded = 1;
    d.listInit =
        "\x1b"
        "E";
    d.coverInit =
        "\x1b"
        "C";
    d.deinit =
        "\x1b"
        "@";
    d.coverMargin = 2;
    d.coverWidth = 60;
    d.coverLength = 16;
    d.coverPageAdvance = "\f\r";
    d.boxSide = '|';
    d.boxTop = '-';
    d.boxUpperLeft = d.boxUpperRight = d.boxLowerLeft = d.boxLowerRight = '+';
  }

  void load(const std::string& description) {
    keys("\r");
    ASSERT_TRUE(loadfixture(description)) << host.screen.bytes;
  }
  void keys(const std::string& script) {
    HostTest::keys(script);
    host.screen.bytes.clear();
  }
  // Runs the listing in `columns` columns on the keys; every key must be
  // read.
  void run(ListingMode mode, int columns, const std::string& script) {
    host.files().remove("X:OUT.TXT");
    keys(script);
    l.listColumns = static_cast<uint16_t>(columns);
    try {
      columnlisting(l, mode);
    } catch (const FakeExit&) {
      ADD_FAILURE() << "the listing wanted more keys than " << script << "\n" << shown();
    }
    EXPECT_EQ(host.keys.pos, script.size()) << script << "\n" << shown();
    EXPECT_EQ(l.con.report, &host.standardoutput());
  }
  const std::string& shown() const { return host.screen.bytes; }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }
  std::string report() const { return dir.read("OUT.TXT").value_or("<no file>"); }
  // Compares the report with a golden file; a differing report is left in
  // the test's temporary directory as NAME.actual for inspection.
  void expectgolden(const std::string& name) {
    std::string want = golden(name);
    std::string got = report();
    if (got == want) return;
    std::string kept = ::testing::TempDir() + name + ".actual";
    writefixturefile(kept, got, nullptr);
    EXPECT_EQ(got, want) << name << " differs; the report is in " << kept;
  }
};

TEST_F(ColumnListTest, CellWidthsAtPrinterWidth80) {
  struct Case {
    uint16_t columns, cellWidth, lineWidth;
  } cases[] = {{1, 80, 80}, {2, 39, 80}, {3, 25, 79}, {4, 18, 78}, {9, 7, 79}, {10, 6, 78}};
  for (const Case& c : cases) {
    OutputSink sink;
    PageBuffer page;
    page.listColumns = c.columns;
    ASSERT_TRUE(pagegeometry(l.cfg, l.def, ListingMode::Files, sink, page)) << c.columns;
    EXPECT_EQ(page.cellWidth, c.cellWidth) << c.columns;
    EXPECT_EQ(sink.lineWidth, c.lineWidth) << c.columns;
    EXPECT_EQ(sink.pageLines, 60);
  }
}

TEST_F(ColumnListTest, GeometryTakesTheMarginAndForCoversTheDefinition) {
  OutputSink sink;
  PageBuffer page;
  page.listColumns = 2;
  l.cfg.leftMargin = 10;
  l.cfg.linesPerPage = 66;
  ASSERT_TRUE(pagegeometry(l.cfg, l.def, ListingMode::Files, sink, page));
  EXPECT_EQ(sink.leftMargin, 10);
  EXPECT_EQ(page.cellWidth, 34);  // (70 + 2) / 2 - 2
  EXPECT_EQ(sink.lineWidth, 70);
  EXPECT_EQ(sink.pageLines, 66);

  ASSERT_TRUE(pagegeometry(l.cfg, l.def, ListingMode::Covers, sink, page));
  EXPECT_EQ(sink.leftMargin, 2);
  EXPECT_EQ(page.cellWidth, 26);  // (60 - 4 - 2 + 2) / 2 - 2
  EXPECT_EQ(sink.lineWidth, 54);
  EXPECT_EQ(sink.pageLines, 14);

  // Sizes below zero: no memory can hold such a page.
  l.cfg.leftMargin = 81;
  EXPECT_FALSE(pagegeometry(l.cfg, l.def, ListingMode::Files, sink, page));
  l.def.coverLength = 1;
  EXPECT_FALSE(pagegeometry(l.cfg, l.def, ListingMode::Covers, sink, page));
}

// Every golden file here was produced by this code once and then checked
// line by line by hand: the title "%-8s" (a blank, or a form feed on every
// page after the first) "TEST.DIR Listing 14:05  March 27, 1988" with the
// year in 18 columns (10 and a 2-column lead below width 80) and the page
// number; the column heading at the top of every column; the file line
// "%-9s%-3s", the flag, size "%8lu", "  %2u/%2u/%2u" in the date order,
// "  %2u:%02u" and ":%02u", "  %-11s" volume, " %s" path, "[NAME.ARC]"
// after two blanks or the path, "  comment" and "  (category)" on the line
// when they fit the cell (width estimate 13 + 1 + 8 + 10 + 1 + 7 + 3 + 12 +
// path + 1 + .ARC name + 6), else on a line of their own; "Volume label"
// and "Subdirectory" lines; columns cellWidth + 2 apart, no blanks after
// the last cell of a row, an empty line where a row has no cell; pages
// filled to their length; the init string before the first line and the
// deinit string after the last; CR LF line ends.
TEST_F(ColumnListTest, ListingsOfTheLibrary) {
  load(Library);
  struct Case {
    const char* golden;
    int columns;
    int16_t linesPerPage;
    void (*setup)(Config&);
    const char* keys;
  } cases[] = {
      // Cells of 80, 39, 25, 18 and 7 characters.
      {"columns1", 1, 10, nullptr, AllToFile},
      {"columns2", 2, 10, nullptr, AllToFile},
      {"columns3", 3, 10, nullptr, AllToFile},
      {"columns4", 4, 10, nullptr, AllToFile},
      {"columns9", 9, 10, nullptr, AllToFile},
      // "%-9s%-3s" alone, cut to the 7 characters of a cell.
      {"fieldsoff", 9, 8, [](Config& c) { setfields(c, false); }, AllToFile},
      {"fieldson", 1, 30, [](Config& c) { setfields(c, true); }, AllToFile},
      {"onelineoff", 1, 60, [](Config& c) { c.oneLine = 0; }, AllToFile},
      // The comment is cut so that the line ends at the cell's 39th
      // character by the width estimate (13 + 8 + path + 1, one more than
      // the line when the volume is not printed); a category after a cut
      // comment is left out, a category that does not fit is cut with its
      // closing parenthesis kept, and a comment with no room left is not
      // written at all.
      {"truncate", 2, 10,
       [](Config& c) { c.truncateLines = 1, c.printVolume = 0, c.printDate = 0; }, AllToFile},
      // Month 13 prints as its number, and as "ill" (of "illegal month")
      // in style 3.
      {"style1", 1, 60, [](Config& c) { datestyle(c, 1); }, AllToFile},
      {"style2", 1, 60, [](Config& c) { datestyle(c, 2); }, AllToFile},
      {"style3", 1, 60, [](Config& c) { datestyle(c, 3); }, AllToFile},
      // Sorted by file name: the second of two equal names and extensions
      // is flagged, the first entry never; the blank lines question is
      // answered with its default, 0.
      {"dupflag", 1, 60,
       [](Config& c) { c.printDupFlag = 1, c.printComment = 0, c.printCategory = 0; },
       "\r1\rDX:OUT.TXT\rY\r"},
      // Width 80 less a margin of 4: cells of 37, the narrow title, every
      // line four blanks in.
      {"margin", 2, 8, [](Config& c) { c.leftMargin = 4; }, "\r\rDX:OUT.TXT\rYY"},
      // No init or deinit string, no title, no column heading.
      {"noheaders", 2, 10, nullptr, "\r\rDX:OUT.TXT\rN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    l.cfg = Config{};
    l.cfg.linesPerPage = c.linesPerPage;
    if (c.setup) c.setup(l.cfg);
    run(ListingMode::Files, c.columns, c.keys);
    expectgolden("columnlist_" + std::string(c.golden) + ".txt");
  }
}

// With pauses at page ends the title after the first page has a blank where
// the form feed was.
TEST_F(ColumnListTest, NoFormFeedWhenPausing) {
  load(Library);
  l.cfg.leftMargin = 4;
  l.cfg.linesPerPage = 8;
  l.cfg.pauseAtPageEnd = 1;
  run(ListingMode::Files, 2, "\r\rDX:OUT.TXT\rYY");
  EXPECT_TRUE(shows("Do you want left margin allowance in disk file? (Y/N) ")) << shown();
  std::string paged = golden("columnlist_margin.txt");
  ASSERT_NE(paged.find('\f'), std::string::npos);
  std::replace(paged.begin(), paged.end(), '\f', ' ');
  EXPECT_EQ(report(), paged);
}

// Sorted by extension: one empty line before each new extension. The
// change from BBB to CCC falls on the last line of the first column; its
// empty line goes into the column's spare room, and CCC starts the second
// column at its top. (B2 comes before B1: the quicksort leaves entries of
// equal keys in the order its procedure gives.)
TEST_F(ColumnListTest, BlankLinesBetweenGroupsButNoneAtTheTopOfAColumn) {
  load(R"(
disk D
file A1.AAA
file A2.AAA
file A3.AAA
file B1.BBB
file B2.BBB
file C1.CCC
file C2.CCC
file C3.CCC
file C4.CCC
file D1.DDD
)");
  setfields(l.cfg, false);
  l.cfg.printSize = 1;
  l.cfg.linesPerPage = 8;
  run(ListingMode::Files, 2, "\r2\rDX:OUT.TXT\rY\r");
  expectgolden("columnlist_blanklines.txt");
}

// F4 and its comment line need two lines where the first column has one
// left: both go to the next column.
TEST_F(ColumnListTest, AnEntryAndItsCommentLineMoveTogether) {
  load(R"(
disk D
file F1.TXT
file F2.TXT
file F3.TXT
file F4.TXT comment="A comment longer than the cell"
file F5.TXT
)");
  setfields(l.cfg, false);
  l.cfg.printComment = 1;
  l.cfg.linesPerPage = 6;
  run(ListingMode::Files, 2, AllToFile);
  expectgolden("columnlist_together.txt");
}

// Checked by hand like the listings, and: the frame of "+", 56 "-" and "+"
// two blanks in, "| " before and "|" after every line at the same column;
// the heading "%11s  %luK, %luK free", the date indexed "%u/%2u/%2u" with
// "  %u files" and ",  %u subdirs", an empty line, then each comment of the
// disk's comment entries with an empty line after it, up to the first
// entry without one; no column heading; file lines two blanks in; WORK's
// subdirectory comment listed, its disk comments not; an empty line
// between subdirectories; "\f\r" after each cover; the cover init and the
// deinit strings.
TEST_F(ColumnListTest, CoversOnePageForEachDisk) {
  load(Library);
  setfields(l.cfg, false);
  for (int16_t* f :
       {&l.cfg.printSize, &l.cfg.printArcName, &l.cfg.printComment, &l.cfg.printCategory})
    *f = 1;
  run(ListingMode::Covers, 2, "\rDX:OUT.TXT\rYY\r");
  EXPECT_TRUE(shows("How many blank lines do you want when first sort key changes? ")) << shown();
  expectgolden("columnlist_covers.txt");
  EXPECT_EQ(l.keys.numSortKeys, 2);
}

// BLANK, first by name, holds nothing but a disk comment, so no entry of it
// is listed: the first cover is FULL's, and FULL's files never stand under
// BLANK's heading.
TEST_F(ColumnListTest, CoverOfADiskWithOnlyDiskCommentsIsNotTheNextDisksCover) {
  load(R"(
disk BLANK total=1000 date=02/02/88
diskcomment "Nothing on it yet"
disk FULL total=2000 date=03/03/88
file ONE.TXT
file TWO.TXT
)");
  setfields(l.cfg, false);
  l.def.coverLength = 8;
  run(ListingMode::Covers, 1, "\rDX:OUT.TXT\rYY\r");
  std::string frame = "  +" + std::string(56, '-') + "+\r\n";
  std::string empty = "  |" + std::string(56, ' ') + "|\r\n";
  auto line = [](const std::string& text) {
    return "  | " + text + std::string(55 - text.size(), ' ') + "|\r\n";
  };
  EXPECT_EQ(report(),
            "\x1b"
            "C" +
                frame + line("FULL         2K, 0K free") + line("3/ 3/88  2 files") + empty +
                line("  ONE      TXT") + line("  TWO      TXT") + empty + frame + "\f\r\x1b@");

  // With nothing to list, BLANK still gets its cover.
  load("disk BLANK total=1000 date=02/02/88\ndiskcomment \"Nothing on it yet\"\n");
  run(ListingMode::Covers, 1, "\rDX:OUT.TXT\rYY\r");
  EXPECT_EQ(report(),
            "\x1b"
            "C" +
                frame + line("BLANK        1K, 0K free") + line("2/ 2/88  0 files") + empty +
                line("Nothing on it yet") + empty + empty + frame + "\f\r\x1b@");
}

// The abort question comes after the first page line that follows the
// Ctrl-C; Y ends the listing there, and the deinit string and the close
// still follow. N lets the whole listing out.
TEST_F(ColumnListTest, CtrlCAsksWhetherToAbort) {
  load(Library);
  l.cfg.linesPerPage = 10;
  std::string whole = golden("columnlist_columns1.txt");
  size_t secondLine = whole.find("\r\n", whole.find("\r\n") + 2) + 2;

  run(ListingMode::Files, 1, std::string(AllToFile) + "\x03Y");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(report(), whole.substr(0, secondLine) + "\x1b@");
  EXPECT_FALSE(host.breakraised());

  run(ListingMode::Files, 1, std::string(AllToFile) + "\x03N");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(report(), whole);
}

TEST_F(ColumnListTest, PrinterIsReadiedAndGetsTheListing) {
  load(Library);
  l.cfg.linesPerPage = 10;
  run(ListingMode::Files, 1, "\r\rPx");
  EXPECT_TRUE(shows("Ready printer")) << shown();
  EXPECT_EQ(host.printed, golden("columnlist_columns1.txt"));
}

TEST_F(ColumnListTest, OutputErrorsStopTheListing) {
  load(Library);
  l.cfg.linesPerPage = 10;
  host.memfiles.writelimit = 100;
  run(ListingMode::Files, 1, std::string(AllToFile) + "x");
  EXPECT_TRUE(shows("Output error (full disk?)")) << shown();
  // The listing filled the disk; what it wrote went with the failure, and
  // no file of that name was made.
  EXPECT_EQ(host.memfiles.written, 100u);
  EXPECT_EQ(report(), "<no file>");
  for (const std::string& name : dir.names()) EXPECT_FALSE(name.starts_with("OUT.TXT")) << name;

  // A printer whose spooler fails at the close.
  host.memfiles.writelimit = SIZE_MAX;
  host.spoolerfails = true;
  run(ListingMode::Files, 1, "\r\rPxx");
  EXPECT_TRUE(shows("Output error (full disk?)")) << shown();
}

// To the screen: the printer's page length and line width less the
// configured margin (77, so the narrow title), but no margin; the pages one
// after the other without a stop, no control strings, and the menu wait at
// the end unless in expert mode.
TEST_F(ColumnListTest, ScreenListingFromTheMenu) {
  load(Library);
  l.cfg.linesPerPage = 10;
  l.cfg.leftMargin = 3;
  keys("\r\rSx");
  runcommand(l, '1');
  EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
  EXPECT_TRUE(
      shows("(P/S/D)? S\r\n  TEST.DIR Listing 14:05  March 27, 1988      page 1\r\n"
            "  File name     Size     Last updated     Disk volume Subdirectory\r\n"
            "Volume label                              WORK        Root\r\n"))
      << shown();
  EXPECT_TRUE(shows("\r\n\f TEST.DIR Listing 14:05  March 27, 1988      page 3\r\n")) << shown();
  EXPECT_TRUE(
      shows("\r\nPAC      EXE   61234   6/14/88  18:29:58  WORK        \\GAMES[PAC.ARC]\r\n  The "
            "game\r\n"))
      << shown();
  EXPECT_FALSE(
      shows("\x1b"
            "E"))
      << shown();
  EXPECT_FALSE(
      shows("\x1b"
            "@"))
      << shown();
  EXPECT_FALSE(shows("--More--"));
  EXPECT_TRUE(shows("Hit any key for main menu..."));
  EXPECT_TRUE(host.out.data.empty());

  l.cfg.expertMode = 1;
  keys("\r\rS");
  runcommand(l, '1');
  EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
  EXPECT_FALSE(shows("Hit any key for main menu..."));
}

// References the loader does not check: a disk and a subdirectory beyond
// their tables, an .ARC member whose .ARC file is beyond the file table.
TEST_F(ColumnListTest, DamagedReferencesStayInsideTheTables) {
  load(R"(
disk WORK
file A.TXT disk=5 dir=9 comment="On no disk"
file B.TXT member=40
dircomment 9 "Of no subdirectory"
)");
  run(ListingMode::Files, 1, AllToFile);
  std::string listing = report();
  EXPECT_NE(
      listing.find("\r\nA        TXT       0   1/ 1/88   0:00:00  ???????????   On no disk\r\n"),
      std::string::npos)
      << listing;
  EXPECT_NE(
      listing.find("\r\nB        TXT       0   1/ 1/88   0:00:00  WORK        Root[B.ARC]\r\n"),
      std::string::npos)
      << listing;
  EXPECT_NE(
      listing.find(
          "\r\nSubdirectory                              WORK          Of no subdirectory\r\n"),
      std::string::npos)
      << listing;

  run(ListingMode::Covers, 1, "\rDX:OUT.TXT\rYY\r");
  EXPECT_NE(report().find("| ???????????  0K, 0K free"), std::string::npos) << report();
}

// Sizes of 2^31 and more and counts of 2^15 and more (only a damaged
// catalogue holds them) print as the unsigned numbers they are.
TEST_F(ColumnListTest, LargeSizesAndCountsPrintUnsigned) {
  load(
      "disk BIG total=4000000000 free=3000000000 files=40000 subdirs=50000\nfile HUGE.DAT "
      "size=3000000000\n");
  setfields(l.cfg, false);
  l.cfg.printSize = 1;
  run(ListingMode::Files, 1, AllToFile);
  EXPECT_NE(report().find("\r\nHUGE     DAT3000000000\r\n"), std::string::npos) << report();
  run(ListingMode::Covers, 1, "\rDX:OUT.TXT\rYY\r");
  EXPECT_NE(report().find("| BIG          4000000K, 3000000K free "), std::string::npos)
      << report();
  EXPECT_NE(report().find("| 1/ 1/88  40000 files,  50000 subdirs "), std::string::npos)
      << report();
}

TEST_F(ColumnListTest, RefusalsPrintNothing) {
  load(Library);
  struct Case {
    const char* what;
    int columns;
    uint64_t memory;
    int16_t margin;
    const char* keys;
    const char* message;  // nullptr: none
  } cases[] = {
      {"no columns", 0, 1u << 30, 0, "x", "Number of columns must be 1 to 10"},
      {"eleven columns", 11, 1u << 30, 0, "x", "Number of columns must be 1 to 10"},
      {"no memory", 2, 1000, 0, "x", "Not enough memory to format page in core"},
      {"margin beyond the width", 2, 1u << 30, 81, "x", "Not enough memory to format page in core"},
      {"selection escaped", 2, 1u << 30, 0, "\x1b", nullptr},
      {"sort escaped", 2, 1u << 30, 0, "\r\x1b", nullptr},
      {"file name escaped", 2, 1u << 30, 0, "\r\rD\x1b", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.memory = c.memory;
    l.cfg.leftMargin = c.margin;
    run(ListingMode::Files, c.columns, c.keys);
    if (c.message) {
      EXPECT_TRUE(shows(c.message)) << shown();
      EXPECT_FALSE(shows("Available selection options")) << shown();
    }
    EXPECT_EQ(report(), "<no file>");
    EXPECT_TRUE(host.out.data.empty());
  }
}

// The backup check. MYDISK, the disk to check, has a file found nowhere
// else, files with copies elsewhere of the same day (an earlier time), of
// an earlier day, and of an earlier and a later day, one name in two
// subdirectories, an .ARC file whose members have an older and a newer copy
// elsewhere, and a file whose copy elsewhere is an .ARC member. The disk
// literally named MY* comes after MYDISK.
constexpr const char* Backups = R"(
disk MYDISK total=730112 free=2048 date=05/10/88
subdir \DOCS label=docs
subdir \OLD label=old
diskcomment "The disk under check"
file ONLY.TXT size=100 date=05/01/88 time=10:00:00 comment="Nowhere else"
file SAMEDAY.TXT size=200 date=05/02/88 time=15:00:00
file OLDER.TXT size=300 date=05/03/88 time=12:00:00
file NEWER.TXT size=400 date=05/03/88 time=12:00:00
file TWICE.DOC dir=docs size=500 date=05/05/88 time=08:00:00
file TWICE.DOC dir=old size=501 date=05/01/88 time=08:00:00
file STORE.ARC dir=docs size=4000 date=05/06/88 time=06:00:00 label=store
file INARC.TXT member=store size=600 date=05/06/88 time=05:00:00
file MEMOK.TXT member=store size=700 date=05/06/88 time=05:00:00
file BYMEMBER.COM size=800 date=05/07/88 time=07:00:00
disk BACKUP1 date=05/08/88
file SAMEDAY.TXT size=200 date=05/02/88 time=09:00:00
file OLDER.TXT size=300 date=05/01/88 time=12:00:00
file NEWER.TXT size=400 date=05/01/88 time=12:00:00
file TWICE.DOC size=500 date=05/04/88 time=23:00:00
file INARC.TXT size=600 date=05/05/88 time=23:00:00
disk BACKUP2 date=05/09/88
file NEWER.TXT size=400 date=05/04/88 time=01:00:00
file MEMOK.TXT size=700 date=05/07/88
file SAVE.ARC size=9000 date=05/07/88 label=save
file BYMEMBER.COM member=save size=800 date=05/07/88 time=06:00:00
disk MY*
file STAR.TXT size=900 date=05/02/88
file SAMEDAY.TXT size=200 date=05/02/88 time=01:00:00
)";

// The golden files were produced by this code once and then checked line
// by line by hand: the title as in the listings; the second line, eight
// blanks, "Files on ", the disk's 11-character name and " without current
// backups", on every page; the column heading at the top of every column;
// then the listed files in name and extension order, each as the listing
// prints it. For MYDISK with every entry selected (backup_check) exactly
// these are listed: INARC.TXT (newest copy elsewhere a day older), OLDER.TXT
// (its one copy older), ONLY.TXT (no copy, with its comment), STORE.ARC (no
// copy) and TWICE.DOC of \DOCS (dated after the newest copy elsewhere);
// not listed are the disk comment, SAMEDAY.TXT (same day, earlier time),
// NEWER.TXT (an older copy on BACKUP1 but a newer one on BACKUP2),
// TWICE.DOC of \OLD, MEMOK.TXT (a newer plain copy) and BYMEMBER.COM (a
// member copy of the same day). With option 3 and MYDISK (backup_onlydisk,
// two columns of a 132-character line, pages of 6 lines: two header lines,
// the heading and three entry lines per column) every file of MYDISK is
// listed, the disk comment still not. For MY* only STAR.TXT is listed:
// SAMEDAY.TXT there has same-day copies on MYDISK and BACKUP1.
TEST_F(ColumnListTest, BackupCheckListsFilesWithoutCurrentCopies) {
  load(Backups);
  struct Case {
    const char* golden;
    int columns;
    int16_t linesPerPage, printerWidth;
    const char* keys;
  } cases[] = {
      {"check", 1, 12, 80, "mydisk\r\rDX:OUT.TXT\rY"},
      {"onlydisk", 2, 6, 132, "MYDISK\r3\rmydisk\rDX:OUT.TXT\rY"},
      {"star", 1, 8, 80, "MY*\r\rDX:OUT.TXT\rY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    l.cfg = Config{};
    l.cfg.linesPerPage = c.linesPerPage;
    l.cfg.printerWidth = c.printerWidth;
    run(ListingMode::Backup, c.columns, c.keys);
    EXPECT_TRUE(shows("Enter name (no wildcards) of disk to check for backups: ")) << shown();
    EXPECT_FALSE(shows("Available sorting options")) << shown();
    EXPECT_FALSE(shows("How many blank lines")) << shown();
    expectgolden("backup_" + std::string(c.golden) + ".txt");
    EXPECT_EQ(l.keys.sortKeys[0], SortNone);
  }
}

// Without headers: no init or deinit string, no title lines, no column
// heading; the same files on a page of six lines.
TEST_F(ColumnListTest, BackupCheckWithoutHeaders) {
  load(Backups);
  l.cfg.linesPerPage = 6;
  setfields(l.cfg, false);
  run(ListingMode::Backup, 1, "MYDISK\r\rDX:OUT.TXT\rN");
  EXPECT_EQ(report(),
            "INARC    TXT\r\nOLDER    TXT\r\nONLY     TXT\r\nSTORE    ARC\r\nTWICE    DOC\r\n\r\n");
}

// An empty name or ESC ends the run without a word; a name that no disk has
// exactly gives the message and ends it, from the menu back to the menu.
TEST_F(ColumnListTest, BackupCheckNeedsAnExactDiskName) {
  load(Backups);
  struct Case {
    const char* what;
    const char* keys;  // after the column count
    bool notFound;
  } cases[] = {
      {"empty", "\r", false},          {"escaped", "\x1b", false},
      {"unknown", "NOSUCH\r ", true},  {"wildcard", "MYD*\r ", true},
      {"cut short", "MYDIS\r ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.files().remove("X:OUT.TXT");
    keys(std::string("\r") + c.keys);
    l.con.promptOnScreen = true;
    runcommand(l, 'B');
    EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
    EXPECT_TRUE(shows("Enter name (no wildcards) of disk to check for backups: ")) << shown();
    EXPECT_EQ(shows("Disk not found in database"), c.notFound) << shown();
    EXPECT_FALSE(shows("Available selection options")) << shown();
    EXPECT_FALSE(l.con.promptOnScreen);  // the menu is drawn again
    EXPECT_EQ(report(), "<no file>");
    EXPECT_TRUE(host.out.data.empty());
  }
}

}  // namespace
}  // namespace dlr
