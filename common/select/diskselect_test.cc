#include "common/select/diskselect.h"

#include <gtest/gtest.h>

#include "tests/support/cataloguetest.h"

namespace dlr {
namespace {

// Five disks whose names test the padded pattern: MYDISK, MYDISK2, the bare
// DISK, the five-letter XDISK and the longer ABCDISK; each has a comment
// entry or a file, and they were indexed in 1987, 1988 and 1989.
constexpr const char* Fixture = R"(
disk MYDISK date=03/01/88
diskcomment "Mine"
file A.COM
disk MYDISK2 date=06/01/88
file B.COM
disk DISK date=01/01/87
file C.COM
disk XDISK date=12/31/88
file D.COM
file E.COM
disk ABCDISK date=01/01/89
file F.COM
)";

class DiskSelectTest : public SelectionTest {
 protected:
  void SetUp() override { load(Fixture); }

  int run(const std::string& script) {
    keys(script);
    host.screen.bytes.clear();
    cat.workCount = 0;
    int result = selectdisks(con, cat, sel);
    EXPECT_TRUE(allkeysread()) << script << "\n" << shown();
    return result;
  }

  Selection sel;
};

TEST_F(DiskSelectTest, SelectsTheEntriesOfTheChosenDisks) {
  const Names all = {"[Mine]", "A.COM", "B.COM", "C.COM", "D.COM", "E.COM", "F.COM"};
  struct Case {
    const char* keys;
    Names want;
  } cases[] = {
      {"\r", all},
      {"0\r", all},
      {"1\rMYDISK\r", {"[Mine]", "A.COM"}},
      {"1\rmydisk\r", {"[Mine]", "A.COM"}},
      {"1\rMY*\r", {"[Mine]", "A.COM", "B.COM"}},
      // Padded to "*DISK" and six blanks: DISK itself and five-letter names
      // ending in DISK, not MYDISK or ABCDISK.
      {"1\r*DISK\r", {"C.COM", "D.COM", "E.COM"}},
      {"1\r?DISK\r", {"D.COM", "E.COM"}},
      {"2\r01/01/88\r12/31/88\r", {"[Mine]", "A.COM", "B.COM", "D.COM", "E.COM"}},
      {"2\r12/31/88\r12/31/88\r", {"D.COM", "E.COM"}},
      {"1,2\rMY*\r04/01/88\r12/31/89\r", {"B.COM"}},
      {"2 1\r01/01/80\r12/31/79\rMYDISK\r", {"[Mine]", "A.COM"}},
      // A repeated option asks again; the second answer counts.
      {"1,1\rXDISK\rMYDISK2\r", {"B.COM"}},
      {"0,0,0\r", all},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.keys), 0) << c.keys << "\n" << shown();
    EXPECT_EQ(selected(), c.want) << c.keys;
    EXPECT_TRUE(shows("Selecting...\r\n")) << c.keys;
  }
}

TEST_F(DiskSelectTest, RepeatedOptionAsksForEachValue) {
  ASSERT_EQ(run("1,1\rXDISK\rMYDISK2\r"), 0);
  size_t first = shown().find("Enter disk name: ");
  ASSERT_NE(first, std::string::npos) << shown();
  EXPECT_NE(shown().find("Enter disk name: ", first + 1), std::string::npos) << shown();
  EXPECT_EQ(sel.diskPattern, "MYDISK2    ");
}

TEST_F(DiskSelectTest, ShowsTheOptionsAndPrompts) {
  ASSERT_EQ(run("1,2\rMYDISK\r01/01/88\r12/31/88\r"), 0);
  const char* texts[] = {
      "\r\nAvailable selection options (* and ? wildcards allowed in names):\r\n"
      "   1 - disk name\r\n"
      "   2 - date indexed\r\n"
      "Enter list of desired options, 0 or RETURN for all disks, ESC to abort\r\n",
      "Enter disk name: ",
      "Enter earliest date (MM/DD/YY): ",
      "Enter latest date (MM/DD/YY): ",
      "Selecting...",
  };
  size_t at = 0;
  for (const char* t : texts) {
    size_t found = shown().find(t, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << shown();
    at = found;
  }
}

TEST_F(DiskSelectTest, RefusalsAndCancels) {
  const Refusal cases[] = {
      {"3\rx", "Illegal selection option 3"},
      {"-1\rx", "Illegal selection option -1"},
      {"1,3\rMYDISK\rx", "Illegal selection option 3"},
      {"1,2,1,2\rx", "Too many selection options"},
      {"1,X\rx", "Error, bad selection option X"},
      {"2\r13/01/88\rx", "Must enter a date as MM/DD/YY"},
      {"\x1b", nullptr},
      {"1\r\r", nullptr},
      {"1\r\x1b", nullptr},
      {"2\r\r", nullptr},
      {"2\r01/01/88\r\r", nullptr},
  };
  for (const Refusal& c : cases) {
    expectrefused(c, run(c.keys));
  }
}

TEST_F(DiskSelectTest, NothingMatchingIsToldWithoutBeep) {
  EXPECT_EQ(run("1\rNONE\rx"), 1);
  EXPECT_EQ(cat.workCount, 0);
  EXPECT_TRUE(shows("No disks match selection criteria")) << shown();
  EXPECT_EQ(shown().find('\a'), std::string::npos);
}

TEST_F(DiskSelectTest, AnswerWithoutOptionsSaysWhat) {
  keys(", ,\r");
  // "What?" drops the type-ahead, so its key wait meets the end of input.
  EXPECT_THROW(selectdisks(con, cat, sel), FakeExit);
  EXPECT_TRUE(shows("What?")) << shown();
  EXPECT_EQ(host.keys.flushes, 1);
}

TEST_F(DiskSelectTest, PatternLastsUntilTheNextSelection) {
  ASSERT_EQ(run("1\rMY*\r"), 0);
  EXPECT_EQ(sel.diskPattern, "MY*        ");
  EXPECT_EQ(run("\x1b"), 1);
  EXPECT_FALSE(sel.diskPattern);
}

TEST_F(DiskSelectTest, FileOnAMissingDiskFailsTheDateTest) {
  // C.COM claims a disk beyond the table, as in a damaged catalogue.
  cat.files[fileno("C", "COM")].block.setDisk(40);
  ASSERT_EQ(run("2\r01/01/80\r12/31/79\r"), 0);
  EXPECT_EQ(selected(), (Names{"[Mine]", "A.COM", "B.COM", "D.COM", "E.COM", "F.COM"}));
  ASSERT_EQ(run("1\r???????????\r"), 0);
  EXPECT_EQ(selected().size(), 7u);
}

}  // namespace
}  // namespace dlr
