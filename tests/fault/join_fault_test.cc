// DLRJOIN on a disk that fills at every byte of the merged file: each time
// "Error writing output file" and status 1, no merged file and no
// temporary file left, and both inputs untouched.

#include "dlrjoin/merge.h"
#include "tests/support/faulttest.h"

namespace dlr {
namespace {

constexpr std::string_view First = R"(
disk ONE files=2 subdirs=1
subdir \UTIL
diskcomment "Disk one"
file TOOLS.ARC dir=\UTIL size=40000 label=tools category=TOOLS
file SORT.EXE member=tools comment="A sorter"
)";

constexpr std::string_view Second = R"(
disk TWO
subdir \GAMES
file PAC.EXE dir=\GAMES comment="Eats dots"
file README.TXT
)";

struct JoinFault : FaultTest {
  JoinFault() {
    dir.write("A.DIR", first);
    dir.write("B.DIR", second);
  }

  int merge() {
    ScreenSettings settings;
    Console early(host, settings, ConsoleForm::Early);
    keys("D:A.DIR\rD:B.DIR\rD:OUT.DIR\rGAMES\r\r");
    return runjoin(early);
  }

  const std::string first = catalogue(First);
  const std::string second = catalogue(Second);
};

TEST_F(JoinFault, FullDiskAtEveryByteStopsWithTheWriteError) {
  ASSERT_EQ(merge(), 0);
  const std::optional<std::string> full = dir.read("OUT.DIR");
  ASSERT_TRUE(full.has_value());

  for (size_t limit = 0; limit < full->size(); ++limit) {
    SCOPED_TRACE(limit);
    host.memfiles.remove(dir.path("OUT.DIR"));
    fillafter(limit);
    EXPECT_EQ(merge(), 1);
    EXPECT_TRUE(host.screen.bytes.ends_with("Error writing output file\r\n"))
        << host.screen.textbytes;
    EXPECT_FALSE(shows("** Done **"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "B.DIR"}));
    EXPECT_EQ(dir.read("A.DIR"), first);
    EXPECT_EQ(dir.read("B.DIR"), second);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace dlr
