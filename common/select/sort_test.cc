#include "common/select/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/support/cataloguetest.h"

namespace dlr {
namespace {

// The quicksort written another way: recursion instead of the stack (a
// partition moves entries only inside its range, so the order in which
// ranges are taken does not matter), and the final insertion pass as the
// stable sort that it is.
void modelpartitions(std::vector<uint16_t>& v, int lo, int hi, const std::vector<int>& key) {
  if (hi - lo + 1 < 7) return;
  std::swap(v[lo], v[lo + (hi - lo) / 2]);
  const int pivot = key[v[lo]];
  int i = lo + 1, j = hi;
  for (;;) {
    while (i < j && key[v[i]] < pivot) ++i;
    while (j >= i && pivot < key[v[j]]) --j;
    if (i >= j) break;
    std::swap(v[i], v[j]);
    if (++i > --j) break;
  }
  std::swap(v[lo], v[j]);
  modelpartitions(v, lo, j - 1, key);
  modelpartitions(v, j + 1, hi, key);
}

std::vector<uint16_t> modelsort(std::vector<uint16_t> v, const std::vector<int>& key) {
  modelpartitions(v, 0, static_cast<int>(v.size()) - 1, key);
  std::stable_sort(v.begin(), v.end(), [&](uint16_t a, uint16_t b) { return key[a] < key[b]; });
  return v;
}

class QsortTest : public HostConsoleTest<ScreenSettings> {
 protected:
  // Sorts the entries 0 .. n-1 by key.
  std::vector<uint16_t> sorted(const std::vector<uint16_t>& in, const std::vector<int>& key) {
    std::vector<uint16_t> v = in;
    qsort(con, v, [&](uint16_t a, uint16_t b) { return key[a] - key[b]; });
    return v;
  }
  std::vector<uint16_t> identity(size_t n) {
    std::vector<uint16_t> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
  }
};

TEST_F(QsortTest, LeavesEqualEntriesWhereTheProcedurePutsThem) {
  // Seven equal entries: the middle one becomes the pivot, the pairs from
  // both ends are exchanged, the pivot lands at index 3.
  EXPECT_EQ(sorted(identity(7), std::vector<int>(7, 0)),
            (std::vector<uint16_t>{4, 6, 5, 3, 0, 2, 1}));
  // Six or fewer are left to the insertion pass, which keeps equal ones.
  EXPECT_EQ(sorted(identity(6), std::vector<int>(6, 0)), identity(6));
  // Two entries: only the insertion pass.
  EXPECT_EQ(sorted(identity(2), {5, 3}), (std::vector<uint16_t>{1, 0}));
  EXPECT_EQ(sorted(identity(1), {5}), identity(1));
  EXPECT_TRUE(sorted({}, {}).empty());
}

TEST_F(QsortTest, AgreesWithTheModelOnRandomArraysWithManyEqualKeys) {
  std::mt19937 random(1988);
  int unstable = 0;
  for (int round = 0; round < 2000; ++round) {
    size_t n = round < 1900 ? random() % 120 : 1000 + random() % 3000;
    int distinct = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : 50));
    std::vector<int> key(n);
    for (int& k : key) k = static_cast<int>(random() % distinct);
    std::vector<uint16_t> in = identity(n);
    std::shuffle(in.begin(), in.end(), random);
    if (round % 7 == 0)
      std::sort(in.begin(), in.end(), [&](uint16_t a, uint16_t b) { return key[a] > key[b]; });

    std::vector<uint16_t> out = sorted(in, key);
    ASSERT_EQ(out, modelsort(in, key)) << "round " << round << " n " << n;
    ASSERT_TRUE(std::is_sorted(out.begin(), out.end(),
                               [&](uint16_t a, uint16_t b) { return key[a] < key[b]; }));
    std::vector<uint16_t> plain = in;
    std::stable_sort(plain.begin(), plain.end(),
                     [&](uint16_t a, uint16_t b) { return key[a] < key[b]; });
    if (plain != out) ++unstable;
  }
  // The procedure's order of equal entries is its own, not a stable one.
  EXPECT_GT(unstable, 100);
  EXPECT_EQ(host.screen.bytes.find("qsort failure"), std::string::npos);
}

TEST_F(QsortTest, InconsistentCompareKeepsEveryEntry) {
  std::mt19937 random(7);
  std::vector<uint16_t> v = identity(40000);
  qsort(con, v, [&](uint16_t, uint16_t) { return static_cast<int>(random() % 3) - 1; });
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, identity(40000));
}

// Two disks; an .ARC file with two members whose names sort before it;
// categories that differ only in case.
constexpr const char* Fixture = R"(
disk ALPHA free=500 date=03/01/88
subdir \B disk=ALPHA
subdir \A disk=ALPHA
file ZIP.ARC size=100 label=zip
file AAA.TXT member=zip size=5 category=abc
file MMM.DOC member=zip size=7 category=ABC
file BBB.COM dir=\B size=50 date=02/01/88 category=Games comment=x
file CCC.COM dir=\A size=50 date=02/01/88 time=10:00:00
disk BETA free=1000 date=01/01/88
file ABC.EXE size=1 date=01/01/99
file ZZZ.TXT size=2000 category=Business
disk GAMMA free=500 date=03/01/88
disk DELTA free=500 date=03/01/88
)";

using Names = std::vector<std::string>;

class SortTest : public SelectionTest {
 protected:
  void SetUp() override {
    load(Fixture);
    selectall();
  }
  void selectall() {
    cat.workCount = cat.numFiles;
    std::iota(cat.workList.begin(), cat.workList.begin() + cat.numFiles, 0);
  }
  // The dialogue on the keys; every key must be read.
  int run(const std::string& script) {
    keys(script);
    host.screen.bytes.clear();
    int result = sortfiles(con, cat, sortKeys, 0);
    EXPECT_TRUE(allkeysread()) << script << "\n" << shown();
    return result;
  }
  void preset(std::initializer_list<int> list) {
    sortKeys.numSortKeys = 0;
    for (int k : list) {
      sortKeys.sortKeys[sortKeys.numSortKeys] = static_cast<uint16_t>(std::abs(k));
      sortKeys.sortSigns[sortKeys.numSortKeys++] = k < 0 ? -1 : 1;
    }
  }
  Names order() const {
    Names names;
    for (uint16_t i = 0; i < cat.workCount; ++i)
      names.push_back(cat.files[cat.workList[i]].name() + "." + cat.files[cat.workList[i]].ext());
    return names;
  }
  int compare(const char* a, const char* b) {
    std::string sa = a, sb = b;
    uint16_t fa = fileno(sa.substr(0, sa.find('.')), sa.substr(sa.find('.') + 1));
    uint16_t fb = fileno(sb.substr(0, sb.find('.')), sb.substr(sb.find('.') + 1));
    return cmpfiles(cat, sortKeys, fa, fb);
  }

  SortKeys sortKeys;
};

const Names CatalogueOrder = {"ZIP.ARC", "AAA.TXT", "MMM.DOC", "BBB.COM",
                              "CCC.COM", "ABC.EXE", "ZZZ.TXT"};

TEST_F(SortTest, SortsByTheTypedKeys) {
  struct Case {
    const char* keys;
    Names want;
  } cases[] = {
      {"1\r", {"AAA.TXT", "ABC.EXE", "BBB.COM", "CCC.COM", "MMM.DOC", "ZIP.ARC", "ZZZ.TXT"}},
      {"-1\r", {"ZZZ.TXT", "ZIP.ARC", "MMM.DOC", "CCC.COM", "BBB.COM", "ABC.EXE", "AAA.TXT"}},
      {"2,1\r", {"ZIP.ARC", "BBB.COM", "CCC.COM", "MMM.DOC", "ABC.EXE", "AAA.TXT", "ZZZ.TXT"}},
      // Disk, subdirectory ("Root" sorts before the backslash), name.
      {"3,4,1,2\r", {"AAA.TXT", "MMM.DOC", "ZIP.ARC", "CCC.COM", "BBB.COM", "ABC.EXE", "ZZZ.TXT"}},
      {"5,1\r", {"ABC.EXE", "AAA.TXT", "MMM.DOC", "BBB.COM", "CCC.COM", "ZIP.ARC", "ZZZ.TXT"}},
      {"-5,1\r", {"ZZZ.TXT", "ZIP.ARC", "BBB.COM", "CCC.COM", "MMM.DOC", "AAA.TXT", "ABC.EXE"}},
      // Newest first; the time decides between equal dates.
      {"-6,1\r", {"ABC.EXE", "CCC.COM", "BBB.COM", "AAA.TXT", "MMM.DOC", "ZIP.ARC", "ZZZ.TXT"}},
      // No category first; abc and ABC are equal, so the name decides.
      {"7,1\r", {"ABC.EXE", "CCC.COM", "ZIP.ARC", "AAA.TXT", "MMM.DOC", "ZZZ.TXT", "BBB.COM"}},
      {"7,-1\r", {"ZIP.ARC", "CCC.COM", "ABC.EXE", "MMM.DOC", "AAA.TXT", "ZZZ.TXT", "BBB.COM"}},
      {"-7,1\r", {"BBB.COM", "ZZZ.TXT", "AAA.TXT", "MMM.DOC", "ABC.EXE", "CCC.COM", "ZIP.ARC"}},
      {"8,1\r", {"AAA.TXT", "ABC.EXE", "CCC.COM", "MMM.DOC", "ZIP.ARC", "ZZZ.TXT", "BBB.COM"}},
      // The .ARC file right before its members, whatever their names.
      {"9,10,1\r", {"ABC.EXE", "BBB.COM", "CCC.COM", "ZIP.ARC", "AAA.TXT", "MMM.DOC", "ZZZ.TXT"}},
      {"9,10,-1\r", {"ABC.EXE", "BBB.COM", "CCC.COM", "ZIP.ARC", "MMM.DOC", "AAA.TXT", "ZZZ.TXT"}},
      {"-9,-10,1\r", {"ZZZ.TXT", "ZIP.ARC", "AAA.TXT", "MMM.DOC", "CCC.COM", "BBB.COM", "ABC.EXE"}},
      // One equal .ARC key is not enough for the rule.
      {"9,1\r", {"ABC.EXE", "BBB.COM", "CCC.COM", "AAA.TXT", "MMM.DOC", "ZIP.ARC", "ZZZ.TXT"}},
      {"0,1\r", CatalogueOrder},
      {"\r", CatalogueOrder},
      {"1,1,1,1,1,1,1,1,1,1,-1\r",
       {"AAA.TXT", "ABC.EXE", "BBB.COM", "CCC.COM", "MMM.DOC", "ZIP.ARC", "ZZZ.TXT"}},
  };
  for (const Case& c : cases) {
    selectall();
    EXPECT_EQ(run(c.keys), 0) << c.keys;
    EXPECT_EQ(order(), c.want) << c.keys;
    EXPECT_EQ(shows("Sorting...\r\n"), c.want != CatalogueOrder) << c.keys << "\n" << shown();
  }
}

TEST_F(SortTest, ShowsTheKeyList) {
  run("\r");
  EXPECT_TRUE(
      shows("\r\nAvailable sorting options (change sign for decreasing order):\r\n"
            "   1 - filename        6 - date and time\r\n"
            "   2 - extension       7 - category\r\n"
            "   3 - disk name       8 - comment\r\n"
            "   4 - subdirectory    9 - .ARC file name\r\n"
            "   5 - size           10 - .ARC file extension\r\n"
            "Enter list of options separated by commas, RETURN for unsorted, ESC to abort:\r\n"))
      << shown();
}

TEST_F(SortTest, RefusalsKeepTheStoredKeysAndTheList) {
  const Refusal cases[] = {
      {"1,1,1,1,1,1,1,1,1,1,1,1\rx", "Too many sort keys"},
      {"11\rx", "Illegal sort option 11"},
      {"-11\rx", "Illegal sort option -11"},
      {"1,70000\rx", "Illegal sort option 70000"},
      {"1,X\rx", "Error, bad sort option X"},
      {"\x1b", nullptr},
      {"1\x1b", nullptr},
  };
  for (const Refusal& c : cases) {
    preset({-5});
    EXPECT_EQ(run(c.keys), 1) << c.keys;
    EXPECT_EQ(order(), CatalogueOrder) << c.keys;
    EXPECT_EQ(sortKeys.numSortKeys, 1) << c.keys;
    EXPECT_EQ(sortKeys.sortKeys[0], 5) << c.keys;
    EXPECT_FALSE(shows("Sorting...")) << c.keys;
    expecttold(c);
  }
}

TEST_F(SortTest, AnswerWithoutKeysSaysWhat) {
  keys(" , ,\r");
  EXPECT_THROW(sortfiles(con, cat, sortKeys, 0), FakeExit);
  EXPECT_TRUE(shows("What?")) << shown();
}

TEST_F(SortTest, PresetKeysSortWithoutTheDialogue) {
  // The backup check: on the disk under check first, the sign not applied.
  sortKeys.backupCheckDisk = 1;
  for (int check : {11, -11}) {
    selectall();
    preset({check, 1});
    keys("");
    EXPECT_EQ(sortfiles(con, cat, sortKeys, 1), 0);
    EXPECT_EQ(order(),
              (Names{"ABC.EXE", "ZZZ.TXT", "AAA.TXT", "BBB.COM", "CCC.COM", "MMM.DOC", "ZIP.ARC"}));
    EXPECT_FALSE(shows("Available sorting options"));
  }
  // Keys 0 and above 11 are passed over.
  preset({0, 12, 1});
  EXPECT_LT(compare("AAA.TXT", "ABC.EXE"), 0);
  preset({0});
  selectall();
  EXPECT_EQ(sortfiles(con, cat, sortKeys, 1), 0);
  EXPECT_EQ(order(), CatalogueOrder);
}

TEST_F(SortTest, CompareFilesCases) {
  struct Case {
    std::initializer_list<int> keys;
    const char* a;
    const char* b;
    int want;  // sign
  } cases[] = {
      {{7}, "AAA.TXT", "MMM.DOC", 0},   // abc and ABC
      {{7}, "CCC.COM", "AAA.TXT", -1},  // no category first
      {{-7}, "CCC.COM", "AAA.TXT", 1},
      {{7}, "CCC.COM", "ABC.EXE", 0},
      {{8}, "BBB.COM", "CCC.COM", 1},
      {{5}, "BBB.COM", "CCC.COM", 0},
      {{6}, "BBB.COM", "CCC.COM", -1},
      // A member takes disk and subdirectory from its .ARC file.
      {{3, 4}, "AAA.TXT", "ZIP.ARC", 0},
      {{9, 10}, "AAA.TXT", "ZIP.ARC", 0},
      {{9, 10, 1}, "AAA.TXT", "ZIP.ARC", 1},
      {{9, 10, 1}, "ZIP.ARC", "AAA.TXT", -1},
      {{10, 9, 2}, "ZIP.ARC", "MMM.DOC", -1},
      // The rule only once, after exactly two equal .ARC keys.
      {{9, 9, 9, 1}, "ZIP.ARC", "AAA.TXT", 1},
      {{9, 1}, "ZIP.ARC", "AAA.TXT", 1},
      {{9, 10, 1}, "AAA.TXT", "MMM.DOC", -1},
      {{}, "AAA.TXT", "ZZZ.TXT", 0},
  };
  for (const Case& c : cases) {
    preset(c.keys);
    int got = compare(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.want) << c.a << " " << c.b;
  }
}

TEST_F(SortTest, SizeKeyOrdersSizesOfTwoGigabytesAndMore) {
  // Sizes are compared as numbers: a 32-bit difference would put 3 000 000
  // 000 bytes before 1 byte.
  cat.files[fileno("ZZZ", "TXT")].block.setSize(3000000000u);
  cat.files[fileno("ZIP", "ARC")].block.setSize(0xFFFFFFFFu);
  preset({5});
  EXPECT_GT(compare("ZZZ.TXT", "ABC.EXE"), 0);
  EXPECT_LT(compare("ABC.EXE", "ZZZ.TXT"), 0);
  EXPECT_LT(compare("ZZZ.TXT", "ZIP.ARC"), 0);
  preset({-5});
  EXPECT_LT(compare("ZZZ.TXT", "ABC.EXE"), 0);
}

TEST_F(SortTest, DamagedReferencesSortWithinTheTables) {
  // A disk and a subdirectory beyond the tables sort as "???????????" and
  // an empty path; a member whose .ARC file lies beyond the file table is
  // its own home.
  FileEntry& ccc = cat.files[fileno("CCC", "COM")];
  ccc.block.setDisk(40);
  ccc.block.setParent(30);
  cat.files[fileno("MMM", "DOC")].block.setParent(500);
  preset({3});
  EXPECT_LT(compare("CCC.COM", "ABC.EXE"), 0);
  preset({4});
  EXPECT_LT(compare("CCC.COM", "ABC.EXE"), 0);
  preset({9, 10});
  EXPECT_LT(compare("MMM.DOC", "ZIP.ARC"), 0);
  EXPECT_NE(compare("MMM.DOC", "AAA.TXT"), 0);
}

TEST_F(SortTest, KeyChangedLooksAtTheKeyList) {
  uint16_t aaa = fileno("AAA", "TXT"), mmm = fileno("MMM", "DOC"), zzz = fileno("ZZZ", "TXT");
  preset({7});
  EXPECT_EQ(keychanged(cat, sortKeys, 0xFFFF, aaa), 0);
  EXPECT_EQ(keychanged(cat, sortKeys, aaa, mmm), 0);
  EXPECT_EQ(keychanged(cat, sortKeys, aaa, zzz), 1);
  sortKeys.sortKeys[0] = 0;
  EXPECT_EQ(keychanged(cat, sortKeys, aaa, zzz), 0);
}

TEST_F(SortTest, CompareDisksByVolumeSortOption) {
  auto sorteddisks = [&](uint16_t option) {
    std::vector<uint16_t> v(cat.numDisks);
    std::iota(v.begin(), v.end(), 0);
    qsort(con, v, [&](uint16_t a, uint16_t b) { return cmpdisks(cat, option, a, b); });
    Names names;
    for (uint16_t d : v) names.push_back(cat.disks[d].name);
    return names;
  };
  EXPECT_EQ(sorteddisks(0), (Names{"ALPHA      ", "BETA       ", "DELTA      ", "GAMMA      "}));
  EXPECT_EQ(sorteddisks(1), (Names{"BETA       ", "ALPHA      ", "DELTA      ", "GAMMA      "}));
  EXPECT_EQ(sorteddisks(2), (Names{"ALPHA      ", "DELTA      ", "GAMMA      ", "BETA       "}));
  EXPECT_GT(cmpdisks(cat, 1, 0, 1), 0);  // more free space first
  EXPECT_GT(cmpdisks(cat, 2, 1, 2), 0);  // the later date first
}

}  // namespace
}  // namespace dlr
