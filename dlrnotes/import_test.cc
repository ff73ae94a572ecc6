/*
 * Checks the import of comments into a catalogue in three stages: cutting one text line into name,
 * extension and comment, attaching that comment to the entries with the same name and extension,
 * and running a text through both with counts and a report. The line cases need no catalogue. The
 * other tests load a small catalogue and build the name index over it first, because the lookup
 * goes through that index. Expected results are read back from the catalogue entries, the counters
 * and the text shown on the screen.
 */
#include "dlrnotes/import.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "common/platform/memorystream.h"
#include "tests/support/notestest.h"

namespace dlr {
namespace {

// Columns here count from 0, so the default 13 is the 14th character of the line. In this format
// the extension is found by its dot: "a.b" gives "B" although extColumn points at 9.
PassOptions fnext(size_t name = 0, size_t comment = 13) {
  PassOptions o;
  o.fnext = true;
  o.nameColumn = name;
  o.extColumn = name + 9;
  o.commentColumn = comment;
  return o;
}

// For listings with separate fields. All three positions count from 0 and are independent, so a
// case can place one past the end of the line.
PassOptions fixed(size_t name, size_t ext, size_t comment) {
  PassOptions o;
  o.fnext = false;
  o.nameColumn = name;
  o.extColumn = ext;
  o.commentColumn = comment;
  return o;
}

TEST(ParseCommentLineTest, SplitsNameExtensionAndComment) {
  const std::string x80(80, 'x');
  struct Case {
    std::string line;
    PassOptions opt;
    std::optional<CommentLine> want;
  } cases[] = {
      // A listing line: name in columns 1-8, extension 10-12, comment from 14.
      {"COMMAND  COM  The shell", fixed(0, 9, 13), CommentLine{"COMMAND", "COM", "The shell"}},
      {"command  com   lower  ", fixed(0, 9, 13), CommentLine{"COMMAND", "COM", "lower"}},
      {"readme.txt   Read this first", fnext(), CommentLine{"README", "TXT", "Read this first"}},
      {"makefile     Builds it all", fnext(), CommentLine{"MAKEFILE", "", "Builds it all"}},
      // The first "." is far into the comment: the part before it is too long
      // to be a name.
      {"makefile     Builds it. Then more", fnext(),
       CommentLine{"MAKEFILE", "", "Builds it. Then more"}},
      {"a.b          x", fnext(), CommentLine{"A", "B", "x"}},
      {"longfilename.txt comment", fnext(0, 17), CommentLine{"LONGFILE", "", "comment"}},
      {"  x.y        at column 3", fnext(2, 13), CommentLine{"X", "Y", "at column 3"}},
      // A blank name field: the disk comment entries' empty name.
      {"             Disk comment", fnext(), CommentLine{"", "", "Disk comment"}},
      {"             Disk comment", fixed(0, 9, 13), CommentLine{"", "", "Disk comment"}},
      // Cut to 64 characters first, counted from the comment column.
      {"X.Y          " + x80, fnext(), CommentLine{"X", "Y", std::string(64, 'x')}},
      {"X.Y          " + std::string(4, ' ') + x80, fnext(),
       CommentLine{"X", "Y", std::string(60, 'x')}},
      // Cut at the first control character or DEL, then trailing blanks go.
      {"X.Y          abc\x7F"
       "def",
       fnext(), CommentLine{"X", "Y", "abc"}},
      {"X.Y          ab  \x01"
       "cd",
       fnext(), CommentLine{"X", "Y", "ab"}},
      // Name and extension columns past the end of the line give empty parts.
      {"a comment", fixed(40, 50, 2), CommentLine{"", "", "comment"}},
      {"NAME   a comment", fixed(0, 40, 7), CommentLine{"NAME", "", "a comment"}},
      // Lines that are skipped.
      {"short", fnext(), std::nullopt},
      {"X.Y         ", fnext(), std::nullopt},
      {"X.Y          ", fnext(), std::nullopt},
      {"X.Y             ", fnext(), std::nullopt},
      {"X.Y            \x01text", fnext(), std::nullopt},
  };
  // The assertion on has_value() comes before the fields are compared: it ends the test on a
  // mismatch, so past the `continue` both optionals hold a value and may be dereferenced.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<CommentLine> got = parsecommentline(c.line, c.opt);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->name, c.want->name);
    EXPECT_EQ(got->ext, c.want->ext);
    EXPECT_EQ(got->comment, c.want->comment);
  }
}

// Each entry serves a case: README.TXT lies on both disks and only its second entry has a
// category, README.DOC shares the name but not the extension, MAKEFILE has no extension, and
// COMMAND.COM already has a comment and a category. Each disk comment is an entry too, with a
// blank name, so the nine entries are numbered 0 to 8 as in the enum below.
constexpr std::string_view TwoDisks = R"(
disk ONE
subdir \UTIL
diskcomment "Disk one"
file README.TXT
file COMMAND.COM comment="Old shell" category=SYS
file MAKEFILE
file ZIP.EXE dir=\UTIL
disk TWO
diskcomment "Disk two"
file README.TXT category=DOCS
file README.DOC
file ARC.EXE
)";

// Files in catalogue order.
enum : uint16_t { DiskOne, ReadmeOne, Command, Makefile, Zip, DiskTwo, ReadmeTwo, ReadmeDoc, Arc };

struct ImportTest : NotesTest {
  ImportTest() {
    // The catalogue has to be loaded before the index is built, since the index holds positions in
    // the sorted list of its entries.
    load(catalogue(TwoDisks));
    buildnameindex(con, cat, notes.keys, notes.index);
  }

  // `memory` is a copy, so each call starts with its full allowance, while `counts` adds up over
  // the calls of one test.
  AddResult add(const CommentLine& line, const PassOptions& opt, uint64_t memory = UINT64_MAX) {
    return addcomment(cat, notes.index, line, opt, counts, memory);
  }

  // The counts come back as a fresh result; the fixture's own `counts` is not touched.
  PassCounts import(const std::string& text, const PassOptions& opt) {
    MemoryStream in(text);
    return importfile(con, cat, notes.index, in, opt);
  }

  PassCounts counts;
};

TEST_F(ImportTest, IndexGivesTheRangeOfEachFirstCharacter) {
  EXPECT_EQ(shown(), "Sorting...");
  // Blank names sort first, then the names, with the extension deciding between equal ones:
  // README.DOC precedes both README.TXT entries.
  std::vector<uint16_t> sorted(cat.workList.begin(), cat.workList.begin() + cat.numFiles);
  EXPECT_EQ(sorted, (std::vector<uint16_t>{DiskOne, DiskTwo, Arc, Command, Makefile, ReadmeDoc,
                                           ReadmeOne, ReadmeTwo, Zip}));
  EXPECT_EQ(cat.workCount, cat.numFiles);
  struct Range {
    uint8_t c;
    uint16_t start, end;
  } ranges[] = {{0, 0, 2},   {'A', 2, 3}, {'C', 3, 4}, {'M', 4, 5},
                {'R', 5, 8}, {'Z', 8, 9}, {'B', 1, 0}, {'r', 1, 0}};
  // Ranges are half open: 'R' has 5 to 8, which is positions 5, 6 and 7. Blank names are filed
  // under 0. A character that begins no name has start 1 and end 0, so its range is empty;
  // lower-case 'r' is one of these.
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.c);
    EXPECT_EQ(notes.index.nameStart[r.c], r.start);
    EXPECT_EQ(notes.index.nameEnd[r.c], r.end);
  }
}

TEST_F(ImportTest, EveryEntryOfTheNameGetsTheComment) {
  PassOptions opt = fnext();
  opt.category = "Text";
  EXPECT_EQ(add({"README", "TXT", "Read me"}, opt), AddResult::Matched);
  EXPECT_EQ(cat.files[ReadmeOne].comment, "Read me");
  EXPECT_EQ(cat.files[ReadmeTwo].comment, "Read me");
  // The common category goes only where no category was.
  EXPECT_EQ(cat.files[ReadmeOne].category, "Text");
  EXPECT_EQ(cat.files[ReadmeTwo].category, "DOCS");
  EXPECT_FALSE(cat.files[ReadmeDoc].comment.has_value());
  EXPECT_EQ(counts.entries, 2u);
  EXPECT_EQ(counts.linesAdded, 1u);

  // Near misses: an extension one character short or one letter later, a name that is only the
  // beginning of README, a letter with no entries at all, and an extension missing or added.
  for (CommentLine miss : {CommentLine{"README", "TX", "x"}, CommentLine{"README", "TXU", "x"},
                           CommentLine{"READ", "TXT", "x"}, CommentLine{"BOOT", "SYS", "x"},
                           CommentLine{"ZIP", "", "x"}, CommentLine{"MAKEFILE", "EXE", "x"}}) {
    SCOPED_TRACE(miss.name + "." + miss.ext);
    EXPECT_EQ(add(miss, opt), AddResult::NoMatch);
  }
  EXPECT_EQ(add({"MAKEFILE", "", "Builds"}, opt), AddResult::Matched);
  EXPECT_EQ(cat.files[Makefile].comment, "Builds");
  // The six misses left the counters alone: two README.TXT entries and one MAKEFILE make 3 entries
  // from 2 lines.
  EXPECT_EQ(counts.entries, 3u);
  EXPECT_EQ(counts.linesAdded, 2u);
}

TEST_F(ImportTest, ReplaceFlagDecidesOverExistingComments) {
  PassOptions keep = fnext();
  keep.category = "New";
  // The name exists, yet the result is NoMatch: an entry that keeps its old comment does not count
  // as matched, and its category is left alone too.
  EXPECT_EQ(add({"COMMAND", "COM", "New shell"}, keep), AddResult::NoMatch);
  EXPECT_EQ(cat.files[Command].comment, "Old shell");
  EXPECT_EQ(cat.files[Command].category, "SYS");
  EXPECT_EQ(counts.entries, 0u);

  PassOptions replace = keep;
  replace.replace = true;
  EXPECT_EQ(add({"COMMAND", "COM", "New shell"}, replace), AddResult::Matched);
  EXPECT_EQ(cat.files[Command].comment, "New shell");
  EXPECT_EQ(cat.files[Command].category, "New");
  // Without a common category the old one stays.
  replace.category.reset();
  EXPECT_EQ(add({"COMMAND", "COM", "Third"}, replace), AddResult::Matched);
  EXPECT_EQ(cat.files[Command].category, "New");
}

TEST_F(ImportTest, BlankNameReachesTheDiskCommentEntries) {
  PassOptions opt = fnext();
  // Both disk comment entries already have a comment, so without the replace flag nothing is
  // changed.
  EXPECT_EQ(add({"", "", "Backup set"}, opt), AddResult::NoMatch);
  opt.replace = true;
  EXPECT_EQ(add({"", "", "Backup set"}, opt), AddResult::Matched);
  EXPECT_EQ(cat.files[DiskOne].comment, "Backup set");
  EXPECT_EQ(cat.files[DiskTwo].comment, "Backup set");
  EXPECT_EQ(counts.entries, 2u);
}

TEST_F(ImportTest, CopiesThatDoNotFitEndWithOutOfMemory) {
  PassOptions opt = fnext();
  opt.category = "Text";
  // Room for the first comment only: its category no longer fits.
  EXPECT_EQ(add({"README", "TXT", "Read me"}, opt, 8), AddResult::OutOfMemory);
  EXPECT_EQ(cat.files[ReadmeOne].comment, "Read me");
  EXPECT_FALSE(cat.files[ReadmeOne].category.has_value());
  EXPECT_FALSE(cat.files[ReadmeTwo].comment.has_value());
  EXPECT_EQ(counts.entries, 1u);
  EXPECT_EQ(counts.linesAdded, 1u);
}

TEST_F(ImportTest, FileIsCountedLineByLine) {
  // Six lines go in. The last has no line feed and is not read, which leaves 5. "short" ends
  // before the comment column and FOO.BAR has only blanks there, so 3 appear to hold a comment. Of
  // these NOSUCH.FIL has no entry and COMMAND.COM keeps its old comment, so one line is added, to
  // the two README.TXT entries.
  PassCounts c = import(
      "README.TXT   Read me\n"
      "NOSUCH.FIL   Nothing\n"
      "short\n"
      "FOO.BAR         \n"
      "COMMAND.COM  New shell\n"
      "ARC.EXE      never read",
      fnext());
  EXPECT_EQ(c.inputLines, 5u);
  EXPECT_EQ(c.appeared, 3u);
  EXPECT_EQ(c.linesAdded, 1u);
  EXPECT_EQ(c.entries, 2u);
  EXPECT_TRUE(cat.unsaved);
  EXPECT_FALSE(cat.files[Arc].comment.has_value());
  EXPECT_EQ(cat.files[Command].comment, "Old shell");
}

TEST_F(ImportTest, NothingAddedLeavesTheCatalogueSaved) {
  // The line is well formed and counts as appeared, but only a changed entry marks the catalogue
  // as unsaved.
  PassCounts c = import("NOSUCH.FIL   Nothing\n", fnext());
  EXPECT_EQ(c.appeared, 1u);
  EXPECT_FALSE(cat.unsaved);
}

TEST_F(ImportTest, TabsAreExpandedBeforeTheColumnsApply) {
  // "README  TXT     Read me": extension at column 9, comment at 17.
  PassCounts c = import("README\tTXT\tRead me\n", fixed(0, 8, 16));
  EXPECT_EQ(c.entries, 2u);
  EXPECT_EQ(cat.files[ReadmeOne].comment, "Read me");
}

TEST_F(ImportTest, OutOfMemoryEndsThePass) {
  // Ten bytes hold the first copy of "Read me" but not a second, so the pass stops at the second
  // README.TXT entry.
  host.memory = 10;
  // Answers the "hit any key" of the message; allkeysread() below confirms that the key was taken.
  keys(" ");
  PassCounts c = import(
      "README.TXT   Read me\n"
      "ARC.EXE      Archiver\n",
      fnext());
  EXPECT_TRUE(allkeysread());
  EXPECT_TRUE(shows("Out of memory adding comment - hit any key"));
  // The ARC.EXE line is not counted: the pass ends on the line that ran out of memory. The one
  // comment already stored still leaves the catalogue unsaved.
  EXPECT_EQ(c.inputLines, 1u);
  EXPECT_EQ(c.entries, 1u);
  EXPECT_EQ(c.linesAdded, 1u);
  EXPECT_FALSE(cat.files[Arc].comment.has_value());
  EXPECT_TRUE(cat.unsaved);
}

TEST_F(ImportTest, ReportShowsTheCountsWhole) {
  // The fixture's constructor has already written "Sorting...", which would spoil the exact
  // comparison.
  host.screen.bytes.clear();
  reportcounts(con, PassCounts{5, 3, 1, 2});
  EXPECT_EQ(shown(),
            "\n\n5 input lines\n"
            "3 appeared to have a filename and comment\n"
            "1 different comments added to 2 database entries\n");
  // Past 32767 a 16-bit count would show as negative.
  std::string many;
  // Each "x" is too short to reach the comment column, so the lines are counted but none appears
  // to hold a comment. In 16 bits 40000 would come out as -25536.
  for (int i = 0; i < 40000; ++i) many += "x\n";
  PassCounts c = import(many, fnext());
  host.screen.bytes.clear();
  reportcounts(con, c);
  EXPECT_TRUE(shows("\n\n40000 input lines\n0 appeared")) << shown();
}

// Forty names beginning with A, in no order, half of them on both disks,
// one on many more: every name and extension, present or not, reaches
// exactly its own entries, wherever they lie in the letter's run.
TEST_F(NotesTest, LongRunOfOneFirstCharacterGivesEachNameItsOwnEntries) {
  std::string one = "disk ONE\n", two = "disk TWO\n";
  for (int i = 0; i < 40; ++i) {
    // 17 and 40 have no common factor, so k takes each value from 0 to 39 once, in the order 0,
    // 17, 34, 11 and so on.
    int k = i * 17 % 40;
    // Multiples of 3 get the extension Y, the others X. Odd numbers go on both disks, so A7.X has
    // two entries here and eight more from the disks below.
    std::string line = "file A" + std::to_string(k) + (k % 3 ? ".X" : ".Y") + "\n";
    one += line;
    if (k % 2) two += line;
  }
  // And one name on many more disks, its run of entries longer than the
  // steps of the index's samples.
  std::string more;
  for (int d = 0; d < 8; ++d)
    more += "disk MORE" + std::to_string(d) + "\nfile A7.X\nfile A7.Y\nfile A7\n";
  load(catalogue(one + two + more));
  buildnameindex(con, cat, notes.keys, notes.index);
  // The order qsort gives by cmpfiles on the two keys, equal names and
  // extensions left where that sort leaves them.
  std::vector<uint16_t> bycmpfiles(cat.numFiles);
  // Where equal keys end up depends on the arrangement the sort starts from; here that is
  // catalogue order.
  std::iota(bycmpfiles.begin(), bycmpfiles.end(), uint16_t{0});
  qsort(con, bycmpfiles, [&](uint16_t a, uint16_t b) { return cmpfiles(cat, notes.keys, a, b); });
  EXPECT_EQ(std::vector<uint16_t>(cat.workList.begin(), cat.workList.begin() + cat.numFiles),
            bycmpfiles);
  PassOptions opt;
  opt.replace = true;
  // -1 stands for the bare "A", which is the beginning of all the names, and 40 for "A40", which
  // would sort between A4 and A5. Neither has an entry.
  for (int k = -1; k <= 40; ++k) {
    for (const char* ext : {"X", "Y", ""}) {
      CommentLine line{k < 0 ? "A" : "A" + std::to_string(k), ext, "c"};
      SCOPED_TRACE(line.name + "." + line.ext);
      uint32_t want = 0;
      // The expected number comes from a plain scan of all entries, independent of the index under
      // test.
      for (uint16_t f = 0; f < cat.numFiles; ++f)
        if (cat.files[f].name() == line.name && cat.files[f].ext() == line.ext) ++want;
      // Fresh for each name, so `entries` is the number for this lookup alone.
      PassCounts counts;
      uint64_t memory = UINT64_MAX;
      EXPECT_EQ(addcomment(cat, notes.index, line, opt, counts, memory),
                want ? AddResult::Matched : AddResult::NoMatch);
      EXPECT_EQ(counts.entries, want);
    }
  }
}

}  // namespace
}  // namespace dlr
