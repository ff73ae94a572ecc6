#include "dlrlist/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dlrlist/lister.h"
#include "dlrlist/reports.h"
#include "tests/support/golden.h"
#include "tests/support/listertest.h"

namespace dlr {
namespace {

// Six disks, five of them with entries, so five labels in disk name order:
// ARCHIVE, GAMES, NOTES, UTILS, WORK. ARCHIVE has a subdirectory comment
// (an entry with an empty name, so a comment line that also ends the file
// lines) and a file of size 0 after it; GAMES has no comment entry and more
// files than a label holds; NOTES has four disk comments; BLANK has no entry
// at all; UTILS has month 13 in its date; WORK has two disk comments, one of
// them longer than 32 characters, and an empty file that sorts after them.
constexpr const char* Fixture = R"(
disk WORK total=362496 free=123904 date=03/27/88
subdir \LETTERS label=letters
diskcomment "Letters and reports for the club"
diskcomment "Second line of comments about WORK" category=Business
file REPORT.DOC dir=letters size=40960 date=03/20/88
file LETTER.DOC dir=letters size=2048 date=02/01/88
file BIG.TXT size=120000 date=12/31/87
file EMPTY.TXT size=0
disk GAMES total=1213952 free=20480 date=11/05/87
file PAC.EXE size=61234 date=05/05/87
file CHESS.EXE size=95000 date=06/15/87
file TETRIS.COM size=30123 date=07/01/87
file README.TXT size=1024 date=08/08/87
file GO.BAT size=12 date=09/09/87
file HISCORE.DAT size=512 date=10/10/87
file MAZE.EXE size=20000 date=11/01/87
file SAVED.GAM size=300 date=11/02/87
disk NOTES total=362496 free=300000 date=01/15/88
diskcomment "Meeting notes, January"
diskcomment "Meeting notes, February"
diskcomment "Meeting notes, March"
diskcomment "Meeting notes, April"
file BIGFILE.DAT size=50000 date=01/14/88
disk BLANK
disk UTILS total=362496 free=1024 date=0x11A1
file PKARC.COM size=12345 date=04/01/86
file LIST.COM size=9000 date=04/02/86
disk ARCHIVE total=1457664 free=512 date=07/04/88
subdir \OLD label=old
file MAIL.TXT size=1457 date=07/01/88
dircomment old "Old mail from 1987"
file ZERO.TXT dir=old size=0 date=07/02/88
)";

/// The label geometry of a test.
struct Geometry {
  int columns, width, separation, length, printable, margin;
  const char* id;
};

/// Three across, with an id and a margin: the geometry of
/// labels_three.txt.
constexpr Geometry Three{3, 32, 3, 9, 8, 2, "Property of the DLR club"};

/// Keys that choose all disks and a disk file X:OUT.TXT with headers, and
/// the margin when there is one.
std::string tofile(bool margin) { return std::string("\rDX:OUT.TXT\rY") + (margin ? "Y" : ""); }

/// A keyboard that raises the break at its nth status poll.
struct BreakingKeyboard : FakeKeyboard {
  using FakeKeyboard::FakeKeyboard;
  bool keystatus() override {
    if (++polls == breakAt) host.breakflag = true;
    return FakeKeyboard::keystatus();
  }
  int polls = 0;
  int breakAt = 0;
};

struct BreakingHost : MemoryHost {
  Keyboard& keyboard() override { return breaking; }
  BreakingKeyboard breaking{*this};
};

class LabelsTest : public ListerTest<BreakingHost> {
 protected:
  LabelsTest() {
    allocatecatalogue(l.cat, host, 20, 20, 100);
    l.def.defLoaded = 1;
    l.def.labelInit = "\x1b@";
    l.def.deinit =
        "\x1b"
        "2";
  }

  void load(const std::string& description) {
    keys("\r");
    ASSERT_TRUE(loadfixture(description)) << host.screen.bytes;
  }
  void SetUp() override { load(Fixture); }

  void keys(const std::string& script) { host.breaking.type(script); }
  void geometry(const Geometry& g) {
    l.def.labelColumns = static_cast<uint8_t>(g.columns);
    l.def.labelWidth = static_cast<uint8_t>(g.width);
    l.def.labelSeparation = static_cast<uint8_t>(g.separation);
    l.def.labelLength = static_cast<uint8_t>(g.length);
    l.def.labelPrintableLength = static_cast<uint8_t>(g.printable);
    l.def.labelMargin = static_cast<uint8_t>(g.margin);
    l.def.labelId = g.id;
  }
  void style(int dateStyle) {
    l.cfg.dateStyle = static_cast<int16_t>(dateStyle);
    setdateorder(l.cfg);
  }
  // Runs the labels on the keys; every key must be read, and no more.
  void run(const std::string& script) {
    keys(script);
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
    host.files().remove("X:OUT.TXT");
    try {
      printlabels(l);
    } catch (const FakeExit&) {
      ADD_FAILURE() << "read more keys than " << script << "\n" << shown();
    }
    EXPECT_EQ(host.breaking.pos, script.size()) << script << "\n" << shown();
  }
  const std::string& shown() const { return host.screen.bytes; }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }
  bool told(const std::string& message) const {
    return host.screen.textbytes.find(message + " - hit any key") != std::string::npos;
  }
  std::string report() const { return dir.read("OUT.TXT").value_or("<no file>"); }
  void expectgolden(const std::string& actual, const std::string& name) {
    EXPECT_EQ(actual, golden(name)) << name;
  }
  /// The report between the init and deinit strings.
  std::string body(const std::string& r) const {
    const std::string& init = l.def.labelInit;
    const std::string& deinit = l.def.deinit;
    EXPECT_EQ(r.compare(0, init.size(), init), 0) << r;
    EXPECT_GE(r.size(), init.size() + deinit.size());
    EXPECT_EQ(r.compare(r.size() - deinit.size(), deinit.size(), deinit), 0) << r;
    return r.substr(init.size(), r.size() - init.size() - deinit.size());
  }
  /// The lines of a report, CR LF taken off; false when a line does not
  /// end with CR LF.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unended line: " << text.substr(at);
        break;
      }
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
};

// How the golden files were checked: each was written by this
// implementation once and then read line by line against the label rules.
// A row is labelPrintableLength lines, each the margin and W =
// width x columns + separation x (columns - 1) + 2 characters (trailing
// blanks included), then labelLength - labelPrintableLength empty lines.
// Label c starts (width + separation) x (c - 1) into the line. Line 1 is
// "%11s  %luK, %luK free" (size and free space / 1000), line 2 the date
// indexed ("%u/%2u/%2u" in the configured order, or "%2u-%.3s-%2u"), "  N
// files" and ",  N subdirs" when there are any, line 3 empty; then the
// comments of the disk's empty-named entries cut to the label width, an
// empty line after them, the files largest first as "%-9s%-3s %8lu" and
// "  " and the date, stopping at the first empty-named entry; then, with an
// id, an empty line when there is room for it above the last line, and the
// id. Labels are in disk name order; BLANK has none.

// Three across with five disks: the second row holds UTILS and WORK. Label
// length 9 with 8 printable lines puts an empty line after each row; the id
// leaves three lines for data, which NOTES's comments fill (no files) and
// WORK's two comments and their empty line use up. The margin of 2 stands
// before every line, and the init and deinit strings around the labels.
TEST_F(LabelsTest, ThreeAcrossWithIdAndLongerLabels) {
  geometry(Three);
  run(tofile(true) + "N");
  expectgolden(body(report()), "labels_three.txt");
  EXPECT_TRUE(shows("Sorting...")) << shown();
  EXPECT_EQ(l.con.report, &host.standardoutput());
}

// Without an id two more lines hold files: WORK lists three files and not
// EMPTY.TXT, which sorts after its disk comments; ARCHIVE lists MAIL.TXT
// and stops at the subdirectory comment, before ZERO.TXT; GAMES's eighth
// file finds no room. Date style 3 and UTILS's month 13 ("ill"); the margin
// question is not asked when the definition has no margin.
TEST_F(LabelsTest, TwoAcrossWithoutIdInDateStyleThree) {
  geometry({2, 32, 2, 12, 10, 0, ""});
  style(3);
  run(tofile(false) + "N");
  EXPECT_FALSE(shows("left margin")) << shown();
  expectgolden(body(report()), "labels_noid.txt");
}

// The numeric styles order the day, the month and the year; the disk's
// date pads only its second and third numbers, a file's all three.
TEST_F(LabelsTest, NumericDateStyles) {
  geometry({1, 34, 0, 10, 10, 0, ""});
  for (int s : {1, 2}) {
    style(s);
    run("1\rWORK\rDX:OUT.TXT\rYN");
    expectgolden(body(report()), "labels_style" + std::to_string(s) + ".txt");
  }
}

// Labels 20 wide: a text longer than the label runs into the gap and the
// next label's place, whose own text then overwrites it, so two characters
// of the run-over stay in the gap; the last label of a full row is cut at
// the end of the line (22 characters), and the partly filled second row
// ends just before its empty third label.
TEST_F(LabelsTest, NarrowLabelsRunOverAndAreCut) {
  geometry({3, 20, 2, 6, 6, 0, "ID"});
  run(tofile(false) + "N");
  expectgolden(body(report()), "labels_narrow.txt");
}

// Three yes answers print the sample row three times before the labels of
// the selected disk; the sample's date follows the date style.
TEST_F(LabelsTest, AlignmentRecordsUntilDeclined) {
  geometry({2, 32, 2, 8, 8, 0, "ID 42"});
  run("1\rGAMES\rDX:OUT.TXT\rYYY\rN");
  expectgolden(body(report()), "labels_align.txt");
  size_t asked = 0;
  for (size_t at = 0;
       (at = shown().find("Do you want to print an alignment record? ", at)) != std::string::npos;
       ++at)
    ++asked;
  EXPECT_EQ(asked, 4u);

  style(3);
  run("1\rGAMES\rDX:OUT.TXT\rYYN");
  std::vector<std::string> got = lines(body(report()));
  ASSERT_GE(got.size(), 3u);
  std::string second = "01-Jan-80  222 files, 2 subdirs";
  EXPECT_EQ(got[1], second + "   " + second + "   ");
}

// The alignment record of a short label: no comment line when it would
// take the last line for data, and no id without room for it.
TEST_F(LabelsTest, AlignmentRecordOfShortLabels) {
  struct Case {
    int printable;
    const char* id;
    std::vector<std::string> want;
  } cases[] = {
      {4, "ID", {"DISKLORESMP   360K, 123K free", "01/01/80  222 files, 2 subdirs", "", ""}},
      {5, "ID", {"DISKLORESMP   360K, 123K free", "01/01/80  222 files, 2 subdirs", "", "", "ID"}},
      {4,
       "",
       {"DISKLORESMP   360K, 123K free", "01/01/80  222 files, 2 subdirs", "",
        "Comment about this disk"}},
      {2, "", {"DISKLORESMP   360K, 123K free", "01/01/80  222 files, 2 subdirs"}},
  };
  for (const Case& c : cases) {
    geometry({1, 32, 0, c.printable, c.printable, 0, c.id});
    run("1\rGAMES\rDX:OUT.TXT\rYYN");
    std::vector<std::string> got = lines(body(report()));
    ASSERT_GE(got.size(), c.want.size()) << c.printable;
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(got[i], c.want[i] + std::string(34 - c.want[i].size(), ' '))
          << c.printable << " " << i;
  }
}

// A partly filled row of labels without a gap keeps the last column of its
// last label: the line ends where the first empty label would begin.
TEST_F(LabelsTest, PartRowWithoutGapKeepsTheLastColumn) {
  geometry({3, 32, 0, 10, 10, 0, ""});
  style(3);  // file lines of 32 characters
  run("1\rGAMES\rDX:OUT.TXT\rYN");
  std::vector<std::string> got = lines(body(report()));
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[3], "CHESS    EXE    95000  15-Jun-87" + std::string(66, ' ')) << got[3];
}

TEST_F(LabelsTest, PrinterGetsInitLabelsAndDeinitAfterReadyPrinter) {
  geometry(Three);
  run("\rPxN");
  EXPECT_TRUE(host.screen.textbytes.find("Ready printer") != std::string::npos) << shown();
  expectgolden(body(host.printed), "labels_three.txt");
  EXPECT_FALSE(shows("Do you want headers"));
}

// On the screen: no margin, no init or deinit strings, and the menu wait.
TEST_F(LabelsTest, ScreenShowsTheLabelsAndWaitsForTheMenu) {
  geometry(Three);
  run("1\rWORK\rSNx");
  EXPECT_FALSE(shows("\x1b@")) << shown();
  EXPECT_TRUE(shows("\r\nWORK         362K, 123K free")) << shown();
  size_t wait = shown().find("Hit any key for main menu...");
  ASSERT_NE(wait, std::string::npos);
  EXPECT_GT(wait, shown().find("Property of the DLR club"));
  EXPECT_EQ(shown().find("\x1b"
                         "2",
                         wait),
            std::string::npos);
}

// The labels keep the sort key list in force after the run.
TEST_F(LabelsTest, SortKeysStayPreset) {
  geometry({3, 32, 3, 9, 8, 0, ""});
  run(tofile(false) + "N");
  EXPECT_EQ(l.keys.numSortKeys, 5);
  const uint16_t keys[] = {SortDisk, SortSize, SortName, SortExt, SortSubdir};
  const int16_t signs[] = {1, -1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l.keys.sortKeys[static_cast<size_t>(i)], keys[i]) << i;
    EXPECT_EQ(l.keys.sortSigns[static_cast<size_t>(i)], signs[i]) << i;
  }
}

TEST_F(LabelsTest, NothingStartsWithoutDefinitionMemoryOrSelection) {
  geometry({3, 32, 3, 9, 8, 0, ""});
  // ESC at the printer definition's name prompt.
  l.def.defLoaded = 0;
  run("\x1b");
  EXPECT_FALSE(shows("Available selection options")) << shown();
  l.def.defLoaded = 1;

  host.memory = 8 * 32;  // below 8 lines of 104 bytes
  run("x");
  EXPECT_TRUE(told("Not enough memory to print labels")) << shown();
  EXPECT_EQ(shown().find('\a'), std::string::npos);
  EXPECT_FALSE(shows("Available selection options"));
  host.memory = 1u << 30;

  // No disk of that name; ESC at the disk file name.
  run("1\rNONE\rx");
  EXPECT_TRUE(told("No disks match selection criteria")) << shown();
  EXPECT_FALSE(shows("Output to"));
  run("\rD\x1b");
  EXPECT_TRUE(shows("Enter disk file name: ")) << shown();
  EXPECT_FALSE(shows("alignment"));
  EXPECT_EQ(report(), "<no file>");
}

// A write that fails, or a spooler that fails at the close, is told; the
// report stops at the failed row, leaves no file, and the stream is the
// standard output again.
TEST_F(LabelsTest, OutputErrorsAreTold) {
  geometry(Three);
  host.memfiles.writelimit = 500;
  run(tofile(true) + "Nx");
  EXPECT_TRUE(told("Output error (full disk?)")) << shown();
  EXPECT_EQ(host.memfiles.written, 500u);
  EXPECT_EQ(report(), "<no file>");
  for (const std::string& name : dir.names()) EXPECT_FALSE(name.starts_with("OUT.TXT")) << name;
  EXPECT_EQ(l.con.report, &host.standardoutput());
  host.memfiles.writelimit = SIZE_MAX;

  // A failed alignment record asks no more.
  host.memfiles.writelimit = 100;
  run(tofile(true) + "Yx");
  EXPECT_TRUE(told("Output error (full disk?)")) << shown();
  host.memfiles.writelimit = SIZE_MAX;

  host.spoolerfails = true;
  run("\rPxNx");
  EXPECT_TRUE(told("Output error (full disk?)")) << shown();
  EXPECT_EQ(l.con.report, &host.standardoutput());
}

// The break is noticed before each label. Yes stops at once, without the
// partly filled row, and still ends with the deinit string; no goes on.
TEST_F(LabelsTest, BreakAsksWhetherToAbort) {
  geometry(Three);
  std::string full = golden("labels_three.txt");
  size_t rowBytes = full.size() / 2;  // two rows of equal size

  run(tofile(true) + "N\x03N");
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_FALSE(host.breakraised());
  EXPECT_EQ(body(report()), full);

  run(tofile(true) + "N\x03Y");
  EXPECT_EQ(body(report()), "");

  // The break raised before the fifth label: the first row is printed, the
  // second, holding UTILS, is not.
  host.breaking.polls = 0;
  host.breaking.breakAt = 5;
  run(tofile(true) + "NY");
  EXPECT_EQ(body(report()), full.substr(0, rowBytes));
  host.clearbreak();

  // Raised after the last label: no partly filled row either.
  host.breaking.polls = 0;
  host.breaking.breakAt = 6;
  run(tofile(true) + "N");
  EXPECT_EQ(body(report()), full.substr(0, rowBytes));
}

// Extreme and damaged geometries stay inside the row: every line is the
// margin and W characters, and every row takes the larger of the label
// length and its printable lines.
TEST_F(LabelsTest, ExtremeGeometriesStayInTheRow) {
  struct Case {
    Geometry g;
    size_t rows;  // of labels, after the alignment record
  } cases[] = {
      {{3, 1, 0, 6, 8, 1, "Property of the DLR club"}, 2},
      {{3, 1, 1, 8, 8, 1, ""}, 2},
      {{1, 1, 0, 0, 3, 1, ""}, 5},
      {{3, 255, 255, 12, 10, 1, "ID"}, 2},
      {{1, 255, 0, 10, 10, 1, ""}, 5},
      {{3, 0, 0, 4, 4, 1, "ID"}, 2},
      {{2, 32, 2, 1, 1, 1, "ID"}, 3},
      {{2, 32, 2, 3, 0, 1, "ID"}, 3},
      // No label columns: no row is ever full, so all labels share the
      // row printed at the end.
      {{0, 32, 2, 4, 4, 1, ""}, 1},
      {{0, 32, 5, 4, 4, 1, "ID"}, 1},
      {{255, 255, 255, 2, 2, 1, "ID"}, 1},
  };
  for (const Case& c : cases) {
    geometry(c.g);
    run(tofile(true) + "YN");
    std::vector<std::string> got = lines(body(report()));
    size_t rowLines = static_cast<size_t>(std::max(c.g.length, c.g.printable));
    size_t w = labelrowwidth(l.def);
    ASSERT_EQ(got.size(), (1 + c.rows) * rowLines) << c.g.columns << " " << c.g.width;
    for (size_t i = 0; i < got.size(); ++i) {
      bool printable = i % rowLines < static_cast<size_t>(c.g.printable);
      EXPECT_EQ(got[i].size(), printable ? 1 + w : 0)
          << c.g.columns << " " << c.g.width << " line " << i;
    }
  }
  EXPECT_EQ(labelrowwidth(l.def), 255u * 255 + 255 * 254 + 2);
}

TEST(LabelRowTest, TextsInSlots) {
  MemoryHost host;
  PrinterDefinition def;
  def.labelColumns = 3;
  def.labelWidth = 4;
  def.labelSeparation = 1;
  def.labelPrintableLength = 2;
  LabelRow row;
  ASSERT_TRUE(allocatelabelrow(host, row, def));
  EXPECT_EQ(row.width, 16u);  // 4 x 3 + 1 x 2 + 2
  EXPECT_EQ(labelline(row, 0), std::string(16, ' '));

  // A long text runs over; the next label's text overwrites it and a blank
  // follows it; the last label ends the line and is cut at its end.
  putlabeltext(row, 0, 1, "abcdefghij");
  EXPECT_EQ(labelline(row, 0), "abcdefghij      ");
  putlabeltext(row, 0, 2, "XY");
  EXPECT_EQ(labelline(row, 0), "abcdeXY ij      ");
  putlabeltext(row, 0, 3, "123");
  EXPECT_EQ(labelline(row, 0), "abcdeXY ij123");
  putlabeltext(row, 1, 3, "0123456789");
  EXPECT_EQ(labelline(row, 1), "          012345");
  // An empty text ends the line only in the last label.
  putlabeltext(row, 1, 1, "");
  EXPECT_EQ(labelline(row, 1), "          012345");
  putlabeltext(row, 1, 3, "");
  EXPECT_EQ(labelline(row, 1), "          ");
  endlabelline(row, 1, 3);
  EXPECT_EQ(labelline(row, 1), "   ");

  // Outside the row nothing is written.
  putlabeltext(row, 2, 1, "zz");
  putlabeltext(row, -1, 1, "zz");
  putlabeltext(row, 0, 9, "zz");
  endlabelline(row, 0, 16);
  EXPECT_EQ(labelline(row, 0), "abcdeXY ij123");
  EXPECT_EQ(labelline(row, 2), "");

  blanklabelrow(row);
  EXPECT_EQ(labelline(row, 1), std::string(16, ' '));

  host.memory = 16 * 2 + 99;  // the row and its 100 spare bytes
  EXPECT_FALSE(allocatelabelrow(host, row, def));
}

}  // namespace
}  // namespace dlr
