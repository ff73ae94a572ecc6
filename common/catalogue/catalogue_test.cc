/*
 * Tests the catalogue's allocation, its emptying and release, the accessors for files and volumes,
 * and the unpacking of dates. The tests allocate small tables through the fixture's fake host,
 * fill entries by hand and raise the counts themselves, then look at the tables, the counts and
 * the bytes sent to the screen. Several place data beyond a count or number outside a table on
 * purpose, to show that the counts and not the capacities decide what is valid.
 */
#include "common/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

// The catalogue starts without tables in every test, so allocatecatalogue has to succeed before
// anything is added; hence the ASSERT on it.
class CatalogueTest : public HostConsoleTest<ScreenSettings> {
 protected:
  // Takes the next free entry and counts it, with no check against the capacity: a test must
  // allocate room for all the files it adds. The returned reference lets the caller set a text or
  // date, and holds until the tables are allocated anew or released.
  FileEntry& addfile(std::string_view name, uint16_t disk, uint16_t parent) {
    FileEntry& f = cat.files[cat.numFiles++];
    f.block.setName(name);
    f.block.setDisk(disk);
    f.block.setParent(parent);
    return f;
  }

  Catalogue cat;
};

TEST_F(CatalogueTest, AllocationSizesTheTablesAndCreatesTheRoot) {
  ASSERT_EQ(allocatecatalogue(cat, host, 3, 5, 7), 1);
  EXPECT_TRUE(cat.allocated);
  EXPECT_EQ(cat.maxDisks(), 3);
  EXPECT_EQ(cat.maxSubdirs(), 5);
  EXPECT_EQ(cat.maxFiles(), 7);
  EXPECT_EQ(cat.workList.size(), 7u);
  EXPECT_EQ(cat.numDisks, 0);
  EXPECT_EQ(cat.numFiles, 0);
  // An ASSERT, as the lines below read entry 0.
  ASSERT_EQ(cat.numSubdirs, 1);
  EXPECT_EQ(cat.subdirs[0].path, "Root");
  EXPECT_EQ(cat.subdirs[0].disk, 0);
  // Runs over the whole capacity, not numFiles, which is 0 here: unused entries too must be
  // zero-filled and without texts.
  for (const FileEntry& f : cat.files) {
    EXPECT_EQ(f.block.bytes, FileBlock{}.bytes);
    EXPECT_FALSE(f.comment);
    EXPECT_FALSE(f.category);
  }
}

TEST_F(CatalogueTest, AllocationRefusesLimitsBeyondAvailableMemory) {
  // A first allocation that succeeds, so that the refusal below is seen to drop existing tables
  // and not merely to leave an empty catalogue empty.
  ASSERT_EQ(allocatecatalogue(cat, host, 10, 10, 10), 1);
  // Too little for the next request: 100 file blocks of 25 bytes alone take 2500.
  host.memory = 1000;
  EXPECT_EQ(allocatecatalogue(cat, host, 100, 100, 100), 0);
  EXPECT_FALSE(cat.allocated);
  EXPECT_TRUE(cat.disks.empty());
  EXPECT_TRUE(cat.subdirs.empty());
  EXPECT_TRUE(cat.files.empty());
  EXPECT_TRUE(cat.workList.empty());
  EXPECT_EQ(cat.numSubdirs, 0);
  // A refusal must not spoil the catalogue for later use; with memory enough the same object
  // allocates again.
  host.memory = 1u << 30;
  EXPECT_EQ(allocatecatalogue(cat, host, 16379, 16379, 16379), 1);
}

TEST_F(CatalogueTest, FreeReleasesTextsAndAnnouncesItselfOnlyWithDisks) {
  ASSERT_EQ(allocatecatalogue(cat, host, 2, 3, 4), 1);
  addfile("A", 0, 0).comment = "one";
  // A category that is present but empty, which must be gone afterwards just like one with text.
  addfile("B", 0, 0).category = "";
  freecatalogue(con, cat);
  // Compared whole, so the message would be noticed: files without disks bring out the closing
  // line end and nothing else.
  EXPECT_EQ(host.screen.bytes, "\r\n");
  EXPECT_EQ(cat.numFiles, 0);
  EXPECT_EQ(cat.numSubdirs, 0);
  EXPECT_FALSE(cat.files[0].comment);
  EXPECT_FALSE(cat.files[1].category);
  // The root's path goes too, since entry 0 was under the count; freecatalogue does not put it
  // back.
  EXPECT_EQ(cat.subdirs[0].path, "");

  // Counts set by hand, as the first call cleared them; one disk is enough to bring the message.
  cat.numDisks = 1;
  cat.numSubdirs = 1;
  freecatalogue(con, cat);
  // Searched for rather than compared, because the screen still holds the output of the first
  // call.
  EXPECT_NE(host.screen.bytes.find(
                "Freeing previously used space, may take a while for large database...\r\n"),
            std::string::npos);
  EXPECT_EQ(cat.numDisks, 0);
  EXPECT_EQ(cat.maxFiles(), 4);  // the tables stay
}

TEST_F(CatalogueTest, EmptyAndReleaseLeaveNoTexts) {
  ASSERT_EQ(allocatecatalogue(cat, host, 2, 3, 4), 1);
  cat.numDisks = 2;
  cat.numSubdirs = 2;
  // Entry 1 is under the count when the catalogue is emptied and above it afterwards, so the check
  // on its path below shows that the text itself was released.
  cat.subdirs[1].path = "\\GAMES";
  addfile("A", 1, 1).comment = "one";
  emptycatalogue(cat);
  EXPECT_EQ(cat.numDisks, 0);
  EXPECT_EQ(cat.numFiles, 0);
  EXPECT_EQ(cat.numSubdirs, 1);
  EXPECT_EQ(cat.subdirs[0].path, "Root");
  EXPECT_EQ(cat.subdirs[1].path, "");
  EXPECT_FALSE(cat.files[0].comment);

  releasecatalogue(con, cat);
  EXPECT_FALSE(cat.allocated);
  EXPECT_TRUE(cat.files.empty());
  // Unlike after emptycatalogue, no root is counted.
  EXPECT_EQ(cat.numSubdirs, 0);
  emptycatalogue(cat);  // no tables: nothing to write to
  EXPECT_EQ(cat.numSubdirs, 0);
}

// Member 2 has parent 1, which is also a valid subdirectory number, while its .ARC file lies in
// subdirectory 3. Taking the parent for a subdirectory would therefore give 1 instead of 3.
TEST_F(CatalogueTest, AccessorsFollowTheDiskWordAndParents) {
  ASSERT_EQ(allocatecatalogue(cat, host, 4, 5, 8), 1);
  addfile("PLAIN", 2, 1);                    // 0: ordinary file in subdirectory 1
  addfile("PAC", 3, 3);                      // 1: .ARC file in subdirectory 3
  addfile("MEMBER", 3 | ArcMemberFlag, 1);   // 2: member of file 1
  addfile("STRAY", 1 | ArcMemberFlag, 200);  // 3: member of a file beyond the table
  EXPECT_EQ(filedisk(cat, 0), 2);
  // The disk word holds the flag as well; filedisk must mask it off to give 3.
  EXPECT_EQ(filedisk(cat, 2), 3);
  EXPECT_FALSE(isarcmember(cat, 0));
  EXPECT_TRUE(isarcmember(cat, 2));
  EXPECT_EQ(arcfileof(cat, 2), 1);
  EXPECT_EQ(filesubdir(cat, 0), 1);
  EXPECT_EQ(filesubdir(cat, 1), 3);
  EXPECT_EQ(filesubdir(cat, 2), 3);  // the .ARC file's subdirectory, not the member's parent
  // File number 200 is not below numFiles, which is 4, so the member falls back to the root.
  EXPECT_EQ(filesubdir(cat, 3), 0);
}

TEST_F(CatalogueTest, VolumeNameOutsideTheDiskTableIsQuestionMarks) {
  ASSERT_EQ(allocatecatalogue(cat, host, 4, 1, 1), 1);
  cat.numDisks = 1;
  cat.disks[0].name = "WORK       ";
  // Inside the table, which has room for 4 disks, but not under the count of 1: its name must not
  // show.
  cat.disks[1].name = "STALE      ";
  EXPECT_EQ(volumename(cat, 0), "WORK       ");
  EXPECT_EQ(volumename(cat, 1), "???????????");
  EXPECT_EQ(volumename(cat, 0x7FFF), "???????????");
}

// Packed words are put into one file entry and unpacked by both routes: unpackfiledate into the
// work fields with a two-digit year, and unpackdatetime with the year in full.
TEST_F(CatalogueTest, UnpackFileDateFillsTheWorkFields) {
  struct Case {
    uint16_t date, time;
    uint16_t day, month, year, hours, minutes, seconds;
    int fullYear;  // of unpackdatetime
  } cases[] = {
      {0x1021, 0x6C2F, 1, 1, 88, 13, 33, 30, 1988},
      // Year 2000 (bits 9-15 = 20) prints as 00; the largest fields stay apart.
      {(20 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 31, 12, 0, 23, 59, 58, 2000},
      // Every bit set: nothing is checked, and 2107 prints as 07.
      {0xFFFF, 0xFFFF, 31, 15, 7, 31, 63, 62, 2107},
  };
  ASSERT_EQ(allocatecatalogue(cat, host, 1, 1, 1), 1);
  // The same entry serves all the cases, so each call has to overwrite the work fields left by the
  // case before.
  FileEntry& f = addfile("A", 0, 0);
  for (const Case& c : cases) {
    f.block.setDate(c.date);
    f.block.setTime(c.time);
    unpackfiledate(cat, 0);
    EXPECT_EQ(cat.workDay, c.day) << c.date;
    EXPECT_EQ(cat.workMonth, c.month) << c.date;
    EXPECT_EQ(cat.workYear, c.year) << c.date;
    EXPECT_EQ(cat.workHours, c.hours) << c.time;
    EXPECT_EQ(cat.workMinutes, c.minutes) << c.time;
    EXPECT_EQ(cat.workSeconds, c.seconds) << c.time;
    const DateTime t = unpackdatetime(c.date, c.time);
    // Compared as lists, so that one check covers all six numbers and a failure prints them side
    // by side.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.fullYear, c.month, c.day, c.hours, c.minutes, c.seconds}));
  }
}

}  // namespace
}  // namespace dlr
