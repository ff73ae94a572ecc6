// Catalogues at the table limits: 16379 disks, 16379 subdirectories and
// 16379 files load, sort, save and merge; a merge whose sums would leave
// the 16-bit range is refused before its output exists.
#include <numeric>
#include <span>

#include "common/catalogue/loader.h"
#include "common/platform/memorystream.h"
#include "common/select/sort.h"
#include "dlrjoin/merge.h"
#include "dlrlist/output.h"
#include "dlrlist/reports.h"
#include "dlrlist/vollist.h"
#include "dlrnotes/save.h"
#include "tests/support/bigcatalogue.h"
#include "tests/support/faulttest.h"

namespace dlr {
namespace {

struct Limits : FaultTest {
  // A fatal assertion in here ends only this helper, and the result of loadcatalogue is dropped,
  // so a test must check cat.loaded before it uses the tables.
  void load(const std::string& name) {
    ASSERT_EQ(allocatecatalogue(cat, host, MaxTable, MaxTable, MaxTable), 1);
    Loader loader;
    loader.drivecheck.on = false;
    loader.databaseNameGiven = true;
    keys("");
    loadcatalogue(con, cat, loader, "D:" + name);
  }

  Catalogue cat;
};

TEST_F(Limits, FullTablesLoadListSortAndSaveUnchanged) {
  const std::string big = bigcatalogue(MaxTable);
  dir.write("BIG.DIR", big);
  load("BIG.DIR");
  ASSERT_TRUE(cat.loaded) << host.screen.textbytes;
  EXPECT_EQ(cat.numDisks, MaxTable);
  EXPECT_EQ(cat.numSubdirs, MaxTable);
  EXPECT_EQ(cat.numFiles, MaxTable);
  EXPECT_EQ(volumename(cat, filedisk(cat, MaxTable - 1)), padvolumename("D16378"));
  EXPECT_EQ(filesubdir(cat, 9), 8);  // a member: its .ARC file's subdirectory

  // Sorted by category, then extension, then size falling: many equal keys
  // and a list that starts in reverse order for the last key.
  SortKeys keys;
  keys.sortKeys = {SortCategory, SortExt, SortSize};
  keys.sortSigns = {1, 1, -1};
  keys.numSortKeys = 3;
  std::span<uint16_t> list(cat.workList.data(), cat.numFiles);
  std::iota(list.begin(), list.end(), 0);
  qsort(con, list, [&](uint16_t a, uint16_t b) { return cmpfiles(cat, keys, a, b); });
  for (size_t i = 1; i < list.size(); ++i)
    ASSERT_LE(cmpfiles(cat, keys, list[i - 1], list[i]), 0) << i;
  // Start again from unsorted numbers; the same span serves for disks because the catalogue has as
  // many disks as files.
  std::iota(list.begin(), list.end(), 0);
  qsort(con, list, [&](uint16_t a, uint16_t b) { return cmpdisks(cat, 1, a, b); });
  for (size_t i = 1; i < list.size(); ++i)
    ASSERT_LE(cmpdisks(cat, 1, list[i - 1], list[i]), 0) << i;
  EXPECT_FALSE(shows("qsort failure"));

  // The volume list by free space, with comments, to a file without
  // headers: one line per disk.
  OutputSink sink;
  uint16_t order = 0;
  // The local SortKeys named keys hides the fixture's method, hence this->.
  this->keys("1ydD:VOLS.TXT\rn");
  vollist(con, cfg, cat, sink, DriveCheck{.on = false}, DateTime{}, order, 0);
  std::optional<std::string> vols = dir.read("VOLS.TXT");
  ASSERT_TRUE(vols.has_value()) << host.screen.textbytes;
  EXPECT_EQ(std::count(vols->begin(), vols->end(), '\n'), MaxTable);
  // Sixteen disks, D00857 to D15857 in steps of 1000, share those 999 bytes, so this also pins
  // which of the equals comes first.
  EXPECT_EQ(vols->substr(0, 6), "D00857");  // the most free bytes: 857 * 7 % 1000 = 999

  cfg.makeBakFiles = 0;
  this->keys("D:COPY.DIR\r");
  EXPECT_EQ(savecatalogue(con, cat, cfg), SaveResult::Saved) << host.screen.textbytes;
  // Equality with the input bytes shows that sorting and listing rearranged only the work list and
  // left the records in their loaded order.
  EXPECT_EQ(dir.read("COPY.DIR"), big);
}

TEST_F(Limits, ColumnListingOfAFullFileTable) {
  dir.write("BIG.DIR", bigcatalogue(MaxTable));
  Lister l(host);
  ASSERT_EQ(allocatecatalogue(l.cat, host, MaxTable, MaxTable, MaxTable), 1);
  l.loader.drivecheck.on = false;
  l.loader.databaseNameGiven = true;
  ASSERT_TRUE(loadcatalogue(l.con, l.cat, l.loader, "D:BIG.DIR"));
  l.def.defLoaded = 1;
  l.listColumns = 2;
  // Every file, unsorted, to a file with headers.
  keys("\r\rdD:COLS.TXT\ry");
  columnlisting(l, ListingMode::Files);
  EXPECT_FALSE(shows("Output error")) << host.screen.textbytes;
  std::optional<std::string> cols = dir.read("COLS.TXT");
  ASSERT_TRUE(cols.has_value()) << host.screen.textbytes;
  // Every file once, the last one too.
  size_t entries = 0;
  // Names run from F00000 to F00999, so each entry holds "F0" once; stepping past a hit keeps find
  // from returning the same one for ever.
  for (size_t at = 0; (at = cols->find("F0", at)) != std::string::npos; ++at) ++entries;
  EXPECT_EQ(entries, MaxTable);
  // This is file 16378: 16378 % 1000 gives the name's 378, the size is 16379 - 16378 = 1, and the
  // date 0x1021 + 378 = 0x119B unpacks to year 1980 + 8, month 12, day 27.
  EXPECT_NE(cols->find("F00378   TXT       1  12/27/88"), std::string::npos);
}

int join(FakeHost& host, const std::string& keys) {
  ScreenSettings settings;
  Console early(host, settings, ConsoleForm::Early);
  host.keys.type(keys);
  return runjoin(early);
}

TEST_F(Limits, TwoFullCataloguesMergeIntoOne) {
  dir.write("BIG.DIR", bigcatalogue(MaxTable));
  // Both inputs are the same file, so each disk name of the second is a duplicate; that is
  // reported but does not stop the merge, which returns 0 and keeps both disks.
  ASSERT_EQ(join(host, "D:BIG.DIR\rD:BIG.DIR\rD:OUT.DIR\r\r\r"), 0) << host.screen.textbytes;
  EXPECT_FALSE(shows("hugesort failure"));
  EXPECT_TRUE(shows("Error: duplicate volume name D16378"));

  std::optional<std::string> out = dir.read("OUT.DIR");
  ASSERT_TRUE(out.has_value());
  MemoryStream in(*out);
  DatabaseHeader h;
  ASSERT_EQ(readheader(h, in), HeaderStatus::Ok);
  EXPECT_EQ(h.numDisks, 2 * MaxTable);
  // One less than the sum because the two root entries become one: the second input's subdirectory
  // i moves to i + 16378, while its disks and files move by 16379.
  EXPECT_EQ(h.numSubdirs, 2 * MaxTable - 1);
  EXPECT_EQ(h.numFiles, 2 * MaxTable);
  DiskRecord d;
  SubdirRecord s;
  FileRecord f;
  // Records can only be read in the order written: disks, subdirectories, files. After their loops
  // s and f still hold the last record, which the checks use.
  for (uint32_t i = 0; i < h.numDisks; ++i) ASSERT_TRUE(readdisk(d, in)) << i;
  for (uint32_t i = 0; i < h.numSubdirs; ++i) ASSERT_TRUE(readsubdir(s, in)) << i;
  EXPECT_EQ(s.disk, 2 * MaxTable - 1);
  for (uint32_t i = 0; i < h.numFiles; ++i) {
    ASSERT_TRUE(readfile(f, false, in)) << i;
    if (i == MaxTable + 2) {  // the second input's first member
      // File 2 of an input is a member of file 1, so both fields hold the shifted file number
      // 16379 + 1, here with the flag added.
      EXPECT_EQ(f.block.disk(), (MaxTable + 1) | ArcMemberFlag);
      EXPECT_EQ(f.block.parent(), MaxTable + 1);
    }
  }
  EXPECT_EQ(f.block.disk(), 2 * MaxTable - 1);
  EXPECT_EQ(f.block.parent(), 2 * MaxTable - 2);
  EXPECT_EQ(in.getbyte(), -1);
}

TEST_F(Limits, MergeBeyondTheSixteenBitRangeIsRefusedBeforeAnyOutput) {
  auto header = [](uint16_t nv, uint16_t ns, uint16_t nf) {
    MemoryStream out;
    DatabaseHeader h;
    h.numDisks = nv;
    h.numSubdirs = ns;
    h.numFiles = nf;
    writeheader(h, out);
    return out.data;  // the records are never reached
  };
  // Each case pushes one count too high and keeps the others small: files add up to 65535,
  // subdirectories to 65537 (65536 with the root shared) and disks to 32769, a lower limit than
  // the others.
  struct Case {
    const char* what;
    std::string first, second;
  } cases[] = {
      {"files", header(1, 1, 40000), header(1, 1, 25535)},
      {"subdirectories", header(1, 40000, 1), header(1, 25537, 1)},
      {"disks", header(16384, 1, 0), header(16385, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("A.DIR", c.first);
    dir.write("B.DIR", c.second);
    // Without this, the refusal shown by the case before would satisfy the check below.
    host.screen.textbytes.clear();
    EXPECT_EQ(join(host, "D:A.DIR\rD:B.DIR\rD:OUT.DIR\r\r\r"), 1);
    EXPECT_TRUE(shows("Merged database too large")) << host.screen.textbytes;
    EXPECT_FALSE(shows("Enter name for merged database: "));
    EXPECT_EQ(dir.read("OUT.DIR"), std::nullopt);
  }
}

}  // namespace
}  // namespace dlr
