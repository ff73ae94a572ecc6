/*
 * Drives the selection dialogue with scripted keystrokes against a small catalogue and checks
 * which entries reach the work list and what the screen shows. The catalogue is loaded before each
 * dialogue test; run() then queues the keys, clears the screen and the old result, and calls
 * selectfiles, after which selected() and shown() give the outcome. Consecutive runs within one
 * test share a Selection, which the checks on reuse and on freed values depend on. The date parser
 * is tested by itself at the end, without console or catalogue.
 */
#include "common/select/fileselect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/cataloguetest.h"

namespace dlr {
namespace {

// Four disks; comment entries for a disk and a subdirectory; two .ARC
// files with a member each; dates from 1980 to 2079.
constexpr const char* Fixture = R"(
disk MYDISK
subdir \GAMES label=games
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 date=03/17/87
file FORMAT.COM size=1000 date=01/01/85
file PAC.ARC dir=games size=40000 date=12/31/05 label=pac
file AAA.EXE member=pac size=61234 date=06/15/99 comment="The game"
file README.TXT dir=games size=10 date=01/01/00 comment="read me" category=games
disk MYDISK2
subdir \DOCS label=docs
dircomment docs "Documents"
file EDIT.EXE size=5000 date=12/31/79 comment=Editor category=Utilities
file NOTE. dir=docs size=2000000 date=12/31/99
disk XDISK
file X.ARC size=300 date=01/01/80 label=x
file INSIDE.DOC member=x size=100 date=01/01/84
file PLAIN.DOC size=0 date=01/02/80
disk OTHER
file GAME.EXE size=999 date=05/05/95 category=GAMES
)";

class FileSelectTest : public SelectionTest {
 protected:
  void SetUp() override { load(Fixture); }

  // Runs the dialogue on the keys; every key must be read.
  int run(const std::string& script, int reuse = 0) {
    keys(script);
    // Only the output of this run is left to search; a prompt from an earlier run in the same test
    // could otherwise satisfy shows().
    host.screen.bytes.clear();
    // Zeroed so that entries of an earlier run cannot pass for the result of this one.
    cat.workCount = 0;
    int result = selectfiles(con, cat, cfg.exceptions, sel, reuse);
    // Keys left over mean that the dialogue ended sooner than the script expects, which the return
    // value alone would not reveal.
    EXPECT_TRUE(allkeysread()) << script << "\n" << shown();
    return result;
  }

  Selection sel;
};

// In catalogue order, the order in which selectfiles fills the list. The bracketed names are the
// comment entries of a disk and a subdirectory. A position here is also the file number:
// INSIDE.DOC is 10 and GAME.EXE is 12.
const Names All = {"[Work disk]", "COMMAND.COM", "FORMAT.COM", "PAC.ARC", "AAA.EXE",
                   "README.TXT",  "[Documents]", "EDIT.EXE",   "NOTE.",   "X.ARC",
                   "INSIDE.DOC",  "PLAIN.DOC",   "GAME.EXE"};

// Keeps the order of All, because the result is compared as an ordered list. A dropped name that
// All lacks is ignored.
Names allbut(const Names& dropped) {
  Names kept;
  for (const std::string& n : All)
    if (std::find(dropped.begin(), dropped.end(), n) == dropped.end()) kept.push_back(n);
  return kept;
}

// A script is the option list followed by the values that those options ask for, each answer ended
// by \r. A list of specs needs one more empty line to end it, so in the case for options 1 and 11
// the first \r\r closes the wanted specs and the second the rejected ones.
TEST_F(FileSelectTest, SelectsThroughTheDialogue) {
  // MYDISK2 is not among them: the typed name is padded to 11 characters, so the blank after
  // MYDISK fails against the 2.
  const Names onMydisk = {"[Work disk]", "COMMAND.COM", "FORMAT.COM",
                          "PAC.ARC",     "AAA.EXE",     "README.TXT"};
  const Names withoutComment = {"COMMAND.COM", "FORMAT.COM", "PAC.ARC",   "NOTE.",
                                "X.ARC",       "INSIDE.DOC", "PLAIN.DOC", "GAME.EXE"};
  // The ranges include both ends: sizes 100 to 1000 keep INSIDE.DOC with exactly 100 bytes and
  // FORMAT.COM with exactly 1000. An empty answer to option 4 or 5 selects the entries without a
  // comment or category, while the same answer to 14 or 15 rejects nothing.
  struct Case {
    const char* keys;
    Names want;
  } cases[] = {
      {"\r", All},
      {"0\r", All},
      {"1\r*.COM\r*.EXE\r\r", {"COMMAND.COM", "FORMAT.COM", "AAA.EXE", "EDIT.EXE", "GAME.EXE"}},
      {"1,11\r*.COM\r*.EXE\r\rCOMMAND.COM\r\r", {"FORMAT.COM", "AAA.EXE", "EDIT.EXE", "GAME.EXE"}},
      {"1\r*.*\r\r", All},
      {"1\r*\r\r", {"[Work disk]", "[Documents]", "NOTE."}},
      {"2\r\\GAMES\r", {"PAC.ARC", "AAA.EXE", "README.TXT"}},
      {"2\rROOT\r",
       {"[Work disk]", "COMMAND.COM", "FORMAT.COM", "EDIT.EXE", "X.ARC", "INSIDE.DOC", "PLAIN.DOC",
        "GAME.EXE"}},
      {"3\rMYDISK\r", onMydisk},
      {"3\rmydisk\r", onMydisk},
      {"0,3\rMYDISK\r", onMydisk},
      {"3\rMY*\r", allbut({"X.ARC", "INSIDE.DOC", "PLAIN.DOC", "GAME.EXE"})},
      {"3\r*DISK\r", allbut({"GAME.EXE"})},
      {"4\r\r", withoutComment},
      {"4\r*\r", {"[Work disk]", "AAA.EXE", "README.TXT", "[Documents]", "EDIT.EXE"}},
      {"4\r*GAME\r", {"AAA.EXE"}},
      {"5\rGAME*\r", {"README.TXT", "GAME.EXE"}},
      {"5\r\r",
       {"COMMAND.COM", "FORMAT.COM", "PAC.ARC", "AAA.EXE", "[Documents]", "NOTE.", "X.ARC",
        "INSIDE.DOC", "PLAIN.DOC"}},
      {"6\r01/01/85\r12/31/05\r", allbut({"EDIT.EXE", "X.ARC", "INSIDE.DOC", "PLAIN.DOC"})},
      {"6\r12/31/79\r12/31/79\r", {"EDIT.EXE"}},
      {"7\r\r\r", allbut({"NOTE."})},
      {"7\r100\r1000\r", {"FORMAT.COM", "X.ARC", "INSIDE.DOC", "GAME.EXE"}},
      {"8\r", allbut({"COMMAND.COM"})},
      {"9\r", allbut({"AAA.EXE", "INSIDE.DOC"})},
      {"10\r", {"PAC.ARC", "AAA.EXE", "X.ARC", "INSIDE.DOC"}},
      {"9,10\r", {"PAC.ARC", "X.ARC"}},
      {"11\r*.DOC\r.\r\r", allbut({"[Work disk]", "[Documents]", "INSIDE.DOC", "PLAIN.DOC"})},
      {"12\r\\GAMES\r", allbut({"PAC.ARC", "AAA.EXE", "README.TXT"})},
      {"13\rMYDISK\r", allbut(onMydisk)},
      {"13\r*DISK\r", {"GAME.EXE"}},
      {"14\r\r", All},
      {"14\r*\r", withoutComment},
      {"15\rB*\r", allbut({"[Work disk]"})},
      {"15\r\r", All},
      {"3 , 10\rMY*\r", {"PAC.ARC", "AAA.EXE"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.keys), 0) << c.keys << "\n" << shown();
    EXPECT_EQ(selected(), c.want) << c.keys;
    EXPECT_TRUE(shows("Selecting...\r\n")) << c.keys;
  }
}

// Packed as year, month and day, 01/01/00 is 20 << 9 | 1 << 5 | 1 = 10273 and 12/31/99 is 19 << 9
// | 12 << 5 | 31 = 10143, so no date lies between them. The final x answers the key wait after the
// message.
TEST_F(FileSelectTest, NothingMatchingIsToldWithoutBeep) {
  // 2000 comes after 1999, so this range is empty.
  EXPECT_EQ(run("6\r01/01/00\r12/31/99\rx"), 1);
  EXPECT_EQ(cat.workCount, 0);
  EXPECT_TRUE(shows("No files match selection criteria")) << shown();
  // The bell character would mark this as a refusal, but an empty result is no typing error.
  EXPECT_EQ(shown().find('\a'), std::string::npos);
}

TEST_F(FileSelectTest, RefusalsAndCancels) {
  // A text means that the message is shown and the closing x answers its key wait; nullptr stands
  // for a silent cancel. In the first case MYDISK must be typed before the second 3 is refused, so
  // values are asked while the option list is still being checked. Options 4, 5, 14 and 15 accept
  // an empty answer, so only ESC cancels them here.
  const Refusal cases[] = {
      {"3,3\rMYDISK\rx", "Duplicate selection option 3"},
      {"16\rx", "Illegal selection option 16"},
      {"-1\rx", "Illegal selection option -1"},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1\rx", "Too many selection options"},
      {"1,X\rx", "Error, bad selection option X"},
      {"99999999999\rx", "Error, bad selection option 99999999999"},
      {"6\r13/01/85\rx", "Must enter a date as MM/DD/YY"},
      {"6\r01/01/85\r1/1\rx", "Must enter a date as MM/DD/YY"},
      {"6\r01/32/85\rx", "Must enter a date as MM/DD/YY"},
      {"\x1b", nullptr},
      {"1\r\r", nullptr},
      {"1\r*.COM\r\x1b", nullptr},
      {"2\r\r", nullptr},
      {"3\r\r", nullptr},
      {"4\r\x1b", nullptr},
      {"5\r\x1b", nullptr},
      {"6\r\r", nullptr},
      {"6\r01/01/85\r\r", nullptr},
      {"11\r\r", nullptr},
      {"12\r\r", nullptr},
      {"13\r\r", nullptr},
      {"14\r\x1b", nullptr},
      {"15\r\x1b", nullptr},
  };
  for (const Refusal& c : cases) {
    expectrefused(c, run(c.keys));
  }
}

// Separators alone yield no value at all, unlike an empty answer, which yields one 0 and means all
// files.
TEST_F(FileSelectTest, AnswerWithoutOptionsSaysWhat) {
  // Calls selectfiles directly, because run() expects the dialogue to return.
  keys(", ,\r");
  // "What?" drops the type-ahead, so its key wait meets the end of input.
  EXPECT_THROW(selectfiles(con, cat, cfg.exceptions, sel, 0), FakeExit);
  EXPECT_TRUE(shows("What?")) << shown();
  EXPECT_EQ(host.keys.flushes, 1);
  EXPECT_EQ(sel.numOptions, 0);
}

TEST_F(FileSelectTest, ShowsTheOptionsAndEveryValuePrompt) {
  // Options 8, 9 and 10 only print a line and ask nothing, so no keys stand for them: the two
  // empty size answers are followed directly by the rejection spec X.* and its closing empty line.
  run("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r*.*\r\r*\r*\r*\r*\r01/01/80\r12/31/79\r\r\r"
      "X.*\r\r\\X\rX\r*\r*\rx");
  const char* texts[] = {
      "Available selection options (11 through 15 are rejection options):\r\n"
      "   (1)1 - file names and extensions 6 - date range\r\n"
      "   (1)2 - subdirectory name         7 - size range\r\n"
      "   (1)3 - disk name                 8 - exclude configured exceptions\r\n"
      "   (1)4 - comment                   9 - exclude ARC file members\r\n"
      "   (1)5 - category                 10 - only ARC files and members\r\n"
      "Enter list of desired options, 0 or RETURN for all files, ESC to abort:\r\n",
      "Enter file selection specs (one per line):\r\nFilespec: ",
      "Enter subdirectory name (with leading \\): ",
      "Enter disk name: ",
      "Enter comment (* matches any, return matches none): ",
      "Enter category (* matches any, return matches none): ",
      "Enter earliest date (MM/DD/YY): ",
      "Enter latest date (MM/DD/YY): ",
      "Enter minimum file size: ",
      "Enter maximum file size: ",
      "Configured exceptions will be excluded\r\n",
      "Members of ARC files will be excluded\r\n",
      "Only ARC files and members will be included\r\n",
      "Enter file rejection specs (one per line):\r\nFilespec: ",
      "Enter subdirectory rejection name (with leading \\):\r\n",
      "Enter disk rejection name: ",
      "Enter comment to reject (* matches any, return matches none):\r\n",
      "Enter category to reject (* matches any, return matches none):\r\n",
      "Selecting...",
      // A comment both required and rejected leaves nothing.
      "No files match selection criteria",
  };
  // Each search starts where the previous text was found, so a text that appears too early counts
  // as missing. ASSERT is needed in the loop because a failed search leaves no position to go on
  // from.
  size_t at = 0;
  for (const char* t : texts) {
    size_t found = shown().find(t, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << shown();
    at = found;
  }
}

TEST_F(FileSelectTest, ValuesLastOneSelectionAndReuseAsksThemAgain) {
  // The patterns are gone once the selection ends, but the option numbers stay, which is all that
  // a later call with reuse needs.
  ASSERT_EQ(run("3,4\rMYDISK\r*\r"), 0);
  EXPECT_EQ(selected(), (Names{"[Work disk]", "AAA.EXE", "README.TXT"}));
  EXPECT_FALSE(sel.diskPattern);
  EXPECT_FALSE(sel.commentPattern);
  EXPECT_EQ(sel.numOptions, 2);

  // With reuse the script begins with the disk pattern, as no option list is asked. The empty
  // second answer now asks for entries without a comment, so the former comment pattern must have
  // no effect.
  ASSERT_EQ(run("MY*\r\r", 1), 0);
  EXPECT_FALSE(shows("Available selection options")) << shown();
  EXPECT_TRUE(shows("Enter disk name: ")) << shown();
  EXPECT_EQ(selected(), (Names{"COMMAND.COM", "FORMAT.COM", "PAC.ARC", "NOTE."}));

  // A cancelled value frees what was read before it.
  EXPECT_EQ(run("1,3\r*.*\r\r\r"), 1);
  EXPECT_FALSE(sel.nameSpecs);
}

// A pattern with a leading star must stay unpadded: *DISK filled up to 11 characters would look
// for DISK and six blanks, but MYDISK is stored with only five. A later star or question mark
// survives the padding, since OTH* stops comparing at the star and the ? in OTHER? takes one of
// the stored blanks.
TEST_F(FileSelectTest, DiskNamesArePaddedUnlessTheyBeginWithAStar) {
  for (const char* keys : {"3\rOTHER\r", "3\r*THER\r", "3\rOTH*\r", "3\rOTHER?\r"}) {
    EXPECT_EQ(run(keys), 0) << keys;
    EXPECT_EQ(selected(), Names{"GAME.EXE"}) << keys;
  }
  // Padded, MY is a whole name that no disk has.
  EXPECT_EQ(run("3\rMY\rx"), 1);
  EXPECT_TRUE(shows("No files match selection criteria")) << shown();
}

TEST_F(FileSelectTest, BadReferencesNeitherCrashNorMatch) {
  // A file on a disk and in a subdirectory that do not exist, and a member
  // whose .ARC file number lies beyond the table.
  cat.files[12].block.setDisk(40);
  cat.files[12].block.setParent(30);
  // The catalogue has four disks and thirteen files, so 40 and 500 both point past the tables.
  cat.files[10].block.setParent(500);
  EXPECT_EQ(run("2\rROOT\r"), 0);
  Names inRoot = selected();
  // GAME.EXE normally counts as a root file, but with its broken references it must match no
  // directory. INSIDE.DOC still has a valid disk and stays in the root although its .ARC file
  // cannot be found.
  EXPECT_EQ(std::count(inRoot.begin(), inRoot.end(), "GAME.EXE"), 0);
  EXPECT_EQ(std::count(inRoot.begin(), inRoot.end(), "INSIDE.DOC"), 1);
  EXPECT_EQ(run("13\rOTHER\r"), 0);
  // GAME.EXE was the only file on OTHER, so with its disk number out of range the rejection finds
  // nothing to drop.
  EXPECT_EQ(selected(), All);
}

TEST(TypedDateTest, PacksMonthDayYear) {
  // Seven bits of years since 1980, four of month and five of day: 01/01/85 becomes 5 << 9 | 1 <<
  // 5 | 1 = 2593.
  auto packed = [](int y, int m, int d) {
    return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d);
  };
  // Years from 80 up have 1900 added, so 207 gives 2107, the last year that seven bits hold (1980
  // + 127), and 208 is refused. A year typed in full, such as 1985, would be 3885 and fails for
  // the same reason. Blanks may precede a number but not a slash, and text after the third number
  // is ignored.
  struct Case {
    const char* answer;
    std::optional<uint16_t> want;
  } cases[] = {
      {"01/01/85", packed(1985, 1, 1)},
      {"12/31/05", packed(2005, 12, 31)},
      {"1/1/0", packed(2000, 1, 1)},
      {"12/31/79", packed(2079, 12, 31)},
      {"1/1/80", packed(1980, 1, 1)},
      {"1/1/99", packed(1999, 1, 1)},
      {" 2/ 3/ 4", packed(2004, 2, 3)},
      {"2/3/4xyz", packed(2004, 2, 3)},
      {"+2/3/4", packed(2004, 2, 3)},
      {"1/1/207", packed(2107, 1, 1)},
      {"1 /1/85", std::nullopt},
      {"13/1/85", std::nullopt},
      {"0/1/85", std::nullopt},
      {"1/0/85", std::nullopt},
      {"1/32/85", std::nullopt},
      {"1/1", std::nullopt},
      {"1/1/", std::nullopt},
      {"a/1/85", std::nullopt},
      {"1-1-85", std::nullopt},
      {"1/1/-5", std::nullopt},
      {"1/1/208", std::nullopt},
      {"1/1/1985", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(packtypeddate(c.answer), c.want) << c.answer;
}

}  // namespace
}  // namespace dlr
