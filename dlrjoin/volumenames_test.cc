#include "dlrjoin/volumenames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

struct VolumeNameCheckTest : HostConsoleTest<ScreenSettings> {
  VolumeNameCheckTest() : HostConsoleTest(ConsoleForm::Early) {}

  /// The check's answer as the names it lists.
  std::vector<std::string> duplicates(VolumeNameCheck& check) {
    const std::vector<char> table = check.duplicates(con);
    EXPECT_EQ(table.size() % NameTableWidth, 0u);
    std::vector<std::string> names;
    for (size_t at = 0; at < table.size(); at += NameTableWidth) {
      EXPECT_EQ(table[at + NameTableWidth - 1], 0);
      names.emplace_back(&table[at]);
    }
    return names;
  }
};

/// What the merge reports, worked out with strings: the part of each name
/// strcmp sees, those seen twice or more, in strcmp (unsigned byte) order.
std::vector<std::string> model(const std::vector<std::string>& names) {
  std::map<std::string, int> seen;
  for (const std::string& n : names) ++seen[std::string(n.substr(0, 11).c_str())];
  std::vector<std::string> dups;
  for (const auto& [name, count] : seen)
    if (count > 1) dups.push_back(name);
  std::sort(dups.begin(), dups.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  return dups;
}

TEST_F(VolumeNameCheckTest, ListsEachRepeatedNameOnceInStrcmpOrder) {
  // Few letters and short names give runs of equal names and long probe
  // runs; bytes above 0x7F, zeros inside a name and names cut by a LF show
  // that only the bytes strcmp sees count and that they count unsigned.
  std::mt19937 rng(5);
  const char alphabet[] = {'A', 'B', ' ', '\n', '\x80', '\xe9', '\xff', '\0'};
  for (size_t count : {0, 1, 2, 3, 17, 500, 5000}) {
    for (size_t letters : {2, 8}) {
      std::vector<std::string> names(count);
      for (std::string& n : names) {
        n.resize(1 + rng() % 11);
        for (char& c : n) c = alphabet[rng() % letters];
      }
      VolumeNameCheck check;
      ASSERT_TRUE(check.reserve(count));
      for (const std::string& n : names) check.add(n);
      EXPECT_EQ(duplicates(check), model(names)) << count << " " << letters;
    }
  }
  EXPECT_EQ(host.screen.bytes, "");
}

TEST_F(VolumeNameCheckTest, NamesAlikeInTheirFirstEightBytesStayApart) {
  VolumeNameCheck check;
  ASSERT_TRUE(check.reserve(6));
  // The fifth ends at its zero, so it is the fourth again.
  for (const std::string& n :
       {std::string("VOLUME01  A"), std::string("VOLUME01  B"), std::string("VOLUME01  A"),
        std::string("VOLUME01"), std::string("VOLUME01\0ZZ", 11), std::string("VOLUME01  B")})
    check.add(n);
  EXPECT_EQ(duplicates(check),
            (std::vector<std::string>{"VOLUME01", "VOLUME01  A", "VOLUME01  B"}));
}

TEST_F(VolumeNameCheckTest, NamesBeyondTheRoomAreNotCounted) {
  VolumeNameCheck check;
  ASSERT_TRUE(check.reserve(2));
  for (const char* n : {"ONE", "TWO", "ONE", "TWO"}) check.add(n);
  EXPECT_EQ(duplicates(check), std::vector<std::string>{});
}

}  // namespace
}  // namespace dlr
