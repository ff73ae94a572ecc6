// Short names for host names, and volume names made from host names.
#include "common/disks/shortnames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace dlr {
namespace {

std::vector<std::string> wholes(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const ShortName& s : shortnames(names)) out.push_back(whole(s));
  return out;
}

TEST(ShortNames, OneFolderTable) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> dos;
  };
  const std::vector<Case> table = {
      {{"README.TXT", "readme.doc", "MixCase.Bat", "noext"},
       {"README.TXT", "README.DOC", "MIXCASE.BAT", "NOEXT"}},
      {{"Program Files", "archive.tar.gz", "LongFileName.document", ".bashrc"},
       {"PROGRA~1", "ARCHIV~1.GZ", "LONGFI~1.DOC", "BASHRC~1"}},
      // Upper-casing two names alike: the second takes a tail.
      {{"readme.txt", "README.TXT"}, {"README.TXT", "README~1.TXT"}},
      {{"longname1.txt", "longname2.txt", "longname3.txt"},
       {"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT"}},
      // Characters DOS does not allow, and ones code page 437 lacks.
      {{"a+b.c", "x[1].y", "caf\xc3\xa9.txt", "\xe2\x82\xac.txt", "bad\xff.txt"},
       {"A_B~1.C", "X_1_~1.Y", "CAF\x90.TXT", "_~1.TXT", "BAD_~1.TXT"}},
      {{"a.b.c.d", "...", "ab."}, {"ABC~1.D", "_~1", "AB~1"}},
  };
  for (const Case& t : table) EXPECT_EQ(wholes(t.names), t.dos) << t.names[0];
}

TEST(ShortNames, TailsGrowIntoTheBase) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("averylongname" + std::to_string(i) + ".txt");
  std::vector<std::string> dos = wholes(names);
  EXPECT_EQ(dos[8], "AVERYL~9.TXT");
  EXPECT_EQ(dos[9], "AVERY~10.TXT");
  EXPECT_EQ(dos[11], "AVERY~12.TXT");
}

TEST(ShortNames, ManyNamesOfOneStemTakeEveryTailOnceInOrder) {
  // 1000 names of one stem, among DOS names that hold some of the tails
  // they would take: those are passed over, and no name is given twice.
  std::vector<std::string> names = {"FILE00~3.DAT", "FILE0~10.DAT", "FILE~100.DAT", "file~2.dat"};
  for (int i = 0; i < 1000; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "file%05d.dat", i);
    names.push_back(n);
  }
  names.push_back("file00xyz.dat");
  names.push_back("file.datum");
  names.push_back("file.data");
  const std::vector<std::string> dos = wholes(names);
  EXPECT_EQ(dos[0], "FILE00~3.DAT");
  EXPECT_EQ(dos[3], "FILE~2.DAT");
  const std::vector<std::pair<size_t, std::string>> want = {
      {0, "FILE00~1.DAT"},   {1, "FILE00~2.DAT"},   {2, "FILE00~4.DAT"},   {7, "FILE00~9.DAT"},
      {8, "FILE0~11.DAT"},   {95, "FILE0~98.DAT"},  {96, "FILE0~99.DAT"},  {97, "FILE~101.DAT"},
      {995, "FILE~999.DAT"}, {996, "FIL~1000.DAT"}, {999, "FIL~1003.DAT"},
  };
  for (const auto& [i, name] : want) EXPECT_EQ(dos[4 + i], name) << i;
  // Another basis with the same cuts goes on where they ended; one of
  // another cut begins again at ~1.
  EXPECT_EQ(dos[1004], "FIL~1004.DAT");
  EXPECT_EQ(dos[1005], "FILE~1.DAT");
  EXPECT_EQ(dos[1006], "FILE~3.DAT");
  std::set<std::string> unique(dos.begin(), dos.end());
  EXPECT_EQ(unique.size(), dos.size());
}

TEST(ShortNames, VolumeNamesFromHostNames) {
  EXPECT_EQ(volumenamefor("games1"), "GAMES1");
  EXPECT_EQ(volumenamefor("my disk.v2"), "MY DISK_V2");
  EXPECT_EQ(volumenamefor("a*b?c:d;e\x01"), "A_B_C_D_E_");
  EXPECT_EQ(volumenamefor("averylongdiskname"), "AVERYLONGDI");
  EXPECT_EQ(volumenamefor("s\xc3\xbc\xc3\x9f"), "S\x9a\xe1");
  EXPECT_EQ(volumenamefor(""), "");
}

}  // namespace
}  // namespace dlr
