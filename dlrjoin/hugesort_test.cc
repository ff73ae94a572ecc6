/*
 * Runs both sorts on generated arrays and holds the results against a reference. hugesort is
 * compared with std::sort on a copy of the same input, and hugesortnames with hugesort itself, in
 * the table's bytes as well as the returned peak. Later tests measure pending ranges, comparisons
 * and the message for a full stack. The random engines have fixed seeds, so a failing input comes
 * back on the next run. The fixture supplies the console and a host whose recorded screen tells
 * whether a message appeared.
 */
#include "dlrjoin/hugesort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

struct HugesortTest : HostConsoleTest<ScreenSettings> {
  // The console form that dlrjoin's main uses too.
  HugesortTest() : HostConsoleTest(ConsoleForm::Early) {}
};

// Compares instead of subtracting, since a 32-bit difference would wrap: 0 minus 0xFFFFFFFF gives
// 1, the wrong sign.
int compareint(const void* a, const void* b) {
  uint32_t x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Subtraction is enough here: both bytes are promoted to int, so the result stays within -255 to
// 255.
int comparebyte(const void* a, const void* b) {
  return *static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b);
}

int comparename(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

TEST_F(HugesortTest, SortsLikeStdSort) {
  std::mt19937 rng(42);
  for (size_t n : {0, 1, 2, 3, 6, 7, 8, 13, 100, 1000, 5000}) {
    // A range of 3 fills the larger arrays with duplicates; the widest leaves values that are
    // mostly distinct.
    for (uint32_t range : {3u, 1000u, 0xFFFFFFFFu}) {
      std::vector<uint32_t> v(n);
      for (uint32_t& x : v) x = rng() % range;
      std::vector<uint32_t> expected = v;
      std::sort(expected.begin(), expected.end());
      hugesort(con, v.data(), n, sizeof(uint32_t), compareint);
      EXPECT_EQ(v, expected) << n << " " << range;
    }
  }
  EXPECT_EQ(host.screen.bytes, "");
}

TEST_F(HugesortTest, SortsTwelveByteNamesWholeWithTheirTails) {
  // Width 12 as the merge uses it: the bytes after a name's terminator move
  // along with it.
  std::mt19937 rng(7);
  const size_t n = 2000;
  std::vector<char> table(n * 12);
  std::vector<std::string> expected;
  for (size_t i = 0; i < n; ++i) {
    char* e = &table[i * 12];
    int len = 1 + rng() % 10;
    for (int k = 0; k < len; ++k) e[k] = static_cast<char>('A' + rng() % 3);
    e[len] = 0;
    // A name has at most 10 letters, so its terminator is at index 10 or before and this byte is
    // free to record the length.
    e[11] = static_cast<char>(len);
    expected.push_back(std::string(e, 12));
  }
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  hugesort(con, table.data(), n, 12, comparename);
  for (size_t i = 0; i < n; ++i) {
    std::string got(&table[i * 12], 12);
    // Equal names may come out in another order than std::sort gives, so the tails are left out
    // here and checked against their own name below.
    EXPECT_STREQ(got.c_str(), expected[i].c_str()) << i;
    EXPECT_EQ(got[11], static_cast<char>(std::strlen(got.c_str()))) << i;
  }
}

TEST_F(HugesortTest, NameSortLeavesTheTableOfTheStringSort) {
  // Names with bytes above 0x7F, zeros inside and different bytes after the
  // terminator: equal names keep the places the string sort gives them.
  std::mt19937 rng(11);
  const uint8_t alphabet[] = {0, 1, 'A', 'B', 0x7F, 0x80, 0xE9, 0xFF};
  for (size_t n : {0, 1, 2, 7, 50, 3000}) {
    for (bool organpipe : {false, true}) {
      std::vector<char> table(n * NameTableWidth, 0);
      for (size_t i = 0; i < n; ++i) {
        char* e = &table[i * NameTableWidth];
        // At most 11 bytes are filled, so the zero at index 11 still ends the longest name.
        size_t len = organpipe ? 11 : rng() % 12;
        for (size_t k = 0; k < len; ++k)
          e[k] = static_cast<char>(alphabet[rng() % sizeof alphabet]);
        if (organpipe) {
          // Ranks climb and fall again: for n = 7 they are 0, 1, 2, 3, 2, 1, 0. The paired names
          // differ only in their tail byte, which reveals a different order of exchanges.
          size_t rank = i < n / 2 ? i : n - 1 - i;
          // Writes the digits from the last to the first, with leading zeros, so that strcmp order
          // is numeric order: rank 12 becomes 0000000012.
          for (size_t k = 10; k-- > 0; rank /= 10) e[k] = static_cast<char>('0' + rank % 10);
          e[10] = 0;
          e[11] = static_cast<char>(rng());  // 10 digits, zero, a tail byte
        }
      }
      std::vector<char> expected = table;
      int expectedPeak = hugesort(con, expected.data(), n, NameTableWidth, comparename);
      EXPECT_EQ(hugesortnames(con, table.data(), n), expectedPeak) << n;
      EXPECT_TRUE(table == expected) << n << " " << organpipe;
    }
  }
  EXPECT_EQ(host.screen.bytes, "");
}

TEST_F(HugesortTest, StackStaysWellWithinRoomForEveryMergeTable) {
  const size_t n = 65535;
  std::vector<std::vector<uint32_t>> inputs(4, std::vector<uint32_t>(n));
  std::mt19937 rng(3);
  for (size_t i = 0; i < n; ++i) {
    inputs[0][i] = static_cast<uint32_t>(i);      // sorted: even splits, deepest
    inputs[1][i] = static_cast<uint32_t>(n - i);  // reversed
    inputs[2][i] = 9;                             // all equal
    inputs[3][i] = rng();
  }
  for (std::vector<uint32_t>& v : inputs) {
    std::vector<uint32_t> expected = v;
    std::sort(expected.begin(), expected.end());
    int peak = hugesort(con, v.data(), n, sizeof(uint32_t), compareint);
    EXPECT_LE(peak, 16);
    EXPECT_GE(peak, 1);
    EXPECT_EQ(v, expected);
  }
  EXPECT_EQ(host.screen.textbytes.find("hugesort failure"), std::string::npos);
}

// HugesortCompare is a plain function pointer and can carry no state, so the count lives outside
// the comparison.
size_t comparisons = 0;

int countedint(const void* a, const void* b) {
  ++comparisons;
  return compareint(a, b);
}

TEST_F(HugesortTest, OrdersThatDefeatTheMiddlePivotStayNearNLogN) {
  // Two catalogues of the same disks, and one of even and one of odd disk
  // numbers, give these tables; the plain middle pivot takes n squared
  // comparisons on them.
  const size_t n = 32000;
  std::vector<std::vector<uint32_t>> inputs(3, std::vector<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    inputs[0][i] = static_cast<uint32_t>(i < n / 2 ? i : n - 1 - i);  // organ pipe
    inputs[1][i] = static_cast<uint32_t>(i % (n / 2));                // the same run twice
    inputs[2][i] =
        static_cast<uint32_t>(i < n / 2 ? 2 * i : 2 * (i - n / 2) + 1);  // even, then odd
  }
  for (std::vector<uint32_t>& v : inputs) {
    std::vector<uint32_t> expected = v;
    std::sort(expected.begin(), expected.end());
    // Reset for each input, or the counts would add up across the three.
    comparisons = 0;
    hugesort(con, v.data(), n, sizeof(uint32_t), countedint);
    EXPECT_EQ(v, expected);
    // The bound is 1,920,000 comparisons; n squared would be 1,024,000,000.
    EXPECT_LT(comparisons, 60 * n) << "about n log n is 15 n";
  }
}

TEST_F(HugesortTest, FullStackShowsFailureOnceAndStillSorts) {
  // Only an array of millions of elements, split evenly all the way down,
  // fills the 20 places.
  const size_t n = 2200000;
  std::vector<uint8_t> v(n, 128);
  std::mt19937 rng(1);
  for (int k = 0; k < 1000; ++k) v[rng() % n] = static_cast<uint8_t>(rng());
  std::vector<uint8_t> expected = v;
  std::sort(expected.begin(), expected.end());
  // The one key that the message waits for, set before the sort runs.
  host.keys.script = " ";
  EXPECT_EQ(hugesort(con, v.data(), n, 1, comparebyte), HugesortStackRoom);
  EXPECT_TRUE(v == expected);
  const std::string& shown = host.screen.textbytes;
  size_t at = shown.find("hugesort failure - hit any key");
  // Must stop the test on failure: npos + 1 wraps to 0, and the next search would start from the
  // beginning.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(shown.find("hugesort failure", at + 1), std::string::npos);
  // One key taken means one wait, so the message did not stop the sort a second time.
  EXPECT_EQ(host.keys.pos, 1u);
}

}  // namespace
}  // namespace dlr
