// DLRFIND --extract: where each file goes, and its runs on the fake host.
#include "dlrfind/extract.h"

#include <gtest/gtest.h>

#include "tests/support/findcatalogue.h"

namespace dlr {
namespace {

TEST(ExtractPlaceTest, DosNamesBecomeHostNamesThatStayInTheirFolder) {
  struct Case {
    std::string dos, host;
  } cases[] = {
      {"PRIME.COM", "PRIME.COM"},
      {"GAMES07    ", "GAMES07"},       // a volume name's padding
      {"WORK\n", "WORK"},               // a short volume name ended by a line feed
      {"\x8E" "BER", "\u00C4" "BER"},   // code page 437 in UTF-8
      {"\x01\x1B", "\u263A\u2190"},     // controls as the PC showed them
      {"A/B", "A_B"},
      {"..", "_.."},
      {".", "_."},
      {"", "_"},
      {"   ", "_"},
      {"...", "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(hostname(c.dos), c.host) << c.dos;
}

TEST(ExtractPlaceTest, VolumeThenFoldersThenName) {
  LoadedCatalogue c(R"(
disk WORK
subdir \UTIL label=util
subdir \UTIL\SUB label=sub
subdir \..\..\ETC label=up
disk "G\x8EMES" label=second
file COMMAND.COM disk=WORK
file PAC.EXE dir=sub disk=WORK
file NOEXT dir=up disk=WORK
file TOOLS.ARC dir=util disk=second
)");
  struct Case {
    uint16_t file;
    std::vector<std::string> folders;
    std::string name;
  } cases[] = {
      {0, {"WORK"}, "COMMAND.COM"},
      {1, {"WORK", "UTIL", "SUB"}, "PAC.EXE"},
      {2, {"WORK", "_..", "_..", "ETC"}, "NOEXT"},
      {3, {"G\u00C4MES", "UTIL"}, "TOOLS.ARC"},
  };
  for (const Case& k : cases) {
    ExtractPlace p = extractplace(c.cat, k.file);
    EXPECT_EQ(p.folders, k.folders) << k.name;
    EXPECT_EQ(p.name, k.name);
  }
}

}  // namespace
}  // namespace dlr
