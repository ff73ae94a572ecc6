#include "common/catalogue/textline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/platform/memorystream.h"
#include "tests/support/limitedstream.h"
#include "tests/support/windowstream.h"

namespace dlr {
namespace {

using namespace std::string_literals;

struct LineCase {
  std::string input;
  int max;
  bool ok;
  std::string line;
  size_t consumed;
};

TEST(TextLine, ReadsByTheLineRules) {
  const LineCase cases[] = {
      {"abc\nnext", 255, true, "abc", 4},
      {"abc\r\n", 255, true, "abc\r", 5},  // CR stays in the text
      {"ab\x8a"
       "cd\n",
       255, true, "ab", 3},                     // 0x8A ends a line too
      {"a\xc1\xff\n", 255, true, "aA\x7f", 4},  // bit 7 cleared
      {"\n", 255, true, "", 1},
      {"abc", 255, false, "abc", 3},  // end of file first: no line
      {"", 255, false, "", 0},
      {"abcdefghij\n", 5, true, "abcd", 5},  // 5th byte dropped, rest unread
      {"abcd\nx", 5, true, "abcd", 5},
      {"abcde", 5, true, "abcd", 5},
      {"DISKLORE\n", 9, true, "DISKLORE", 9},
      {"DISKLOREX\n", 9, true, "DISKLORE", 9},
      {"x\n", 1, true, "", 1},
      {"x\n", 0, false, "", 0},
      // Lines longer than a machine word.
      {"abcdefghijklm\x8anopq\n", 255, true, "abcdefghijklm", 14},
      {"\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\n", 255, true, "abcdefghi", 10},
      {"abcdefgh\n", 255, true, "abcdefgh", 9},
      {std::string(30, 'x') + "\n", 20, true, std::string(19, 'x'), 20},
      // A zero byte ends the text; the line is still read to its end.
      {"ab\0cd\nnext"s, 255, true, "ab", 6},
      {"\0abc\n"s, 255, true, "", 5},
      {"abcdefghij\0klmnopq\n"s, 255, true, "abcdefghij", 19},
      {"ab\x80"
       "cd\n",
       255, true, "ab", 6},  // 0x80 loses bit 7: a zero
      {"ab\0cdefgh"s, 5, true, "ab", 5},
  };
  for (const LineCase& c : cases) {
    MemoryStream in(c.input);
    std::string line = "old";
    EXPECT_EQ(readtextline(line, c.max, in), c.ok) << c.input;
    EXPECT_EQ(line, c.line) << c.input;
    EXPECT_EQ(in.pos, c.consumed) << c.input;
    // The same through a read-ahead buffer, in runs of every length.
    for (size_t run : {1, 2, 3, 1000}) {
      WindowStream win(c.input, run);
      line = "old";
      EXPECT_EQ(readtextline(line, c.max, win), c.ok) << c.input << " in runs of " << run;
      EXPECT_EQ(line, c.line) << c.input << " in runs of " << run;
      EXPECT_EQ(win.consumed(), c.consumed) << c.input << " in runs of " << run;
    }
  }
}

/// The line rules one byte at a time, as a model to check the reader by.
LineCase modelline(const std::string& input, int max) {
  LineCase c{input, max, false, "", 0};
  if (max < 1) return c;
  for (const char byte : input) {
    ++c.consumed;
    const char b = static_cast<char>(byte & 0x7F);
    if (b == '\n') {
      c.ok = true;
      break;
    }
    c.line.push_back(b);
    if (c.line.size() == static_cast<size_t>(max)) {
      c.line.pop_back();
      c.ok = true;
      break;
    }
  }
  c.line = c.line.c_str();  // the text ends at a zero byte
  return c;
}

TEST(TextLine, LongRunsOfBytesReadAsTheByteRulesSay) {
  // Line ends (0x0A, 0x8A), zero bytes (0x00, 0x80) and bytes with bit 7 at every place
  // of a long line, and every cut, through read-ahead runs that split the
  // words.
  const char alphabet[] = {'a', 'Z', '\n', '\x8a', '\xc1', '\0', '\x80', '\x7f', '\xff'};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 3000; ++round) {
    std::string input(next() % 48, 'q');
    for (char& c : input)
      if (next() % 8 == 0) c = alphabet[next() % sizeof alphabet];
    const int max = round % 3 == 0 ? static_cast<int>(next() % 40) : 255;
    const LineCase want = modelline(input, max);
    for (size_t run : {1, 7, 9, 1000}) {
      WindowStream win(input, run);
      std::string line = "old";
      ASSERT_EQ(readtextline(line, max, win), want.ok) << round << " " << run;
      ASSERT_EQ(line, want.line) << round << " " << run;
      ASSERT_EQ(win.consumed(), want.consumed) << round << " " << run;
    }
  }
}

TEST(TextLine, APlainLineIsTheBytesItReadsAndWritesBackAs) {
  // Lines of every length around the word sizes and the 255-byte limit,
  // with a byte that reading changes or cuts (or that ends the line) at
  // every place, seen through views cut anywhere.
  const char odd[] = {'\x8a', '\xc1', '\0', '\x80', '\xff', '\r', '\x7f'};
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  size_t plain = 0;
  for (int round = 0; round < 4000; ++round) {
    const size_t length = round < 300 ? static_cast<size_t>(round) : next() % 300;
    std::string input(length, 'q');
    if (round % 2 && length > 0) input[next() % length] = odd[next() % sizeof odd];
    input += "\n" + std::string(next() % 40, 'z');
    const size_t cut = round % 5 == 0 ? next() % (input.size() + 1) : input.size();
    const std::string bytes = input.substr(0, cut);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    constexpr int TextLineSize = 255;  // what the catalogue reads its texts with
    const size_t n = plainline({data, bytes.size()}, TextLineSize);
    MemoryStream in(bytes);
    std::string line;
    const bool whole = readtextline(line, TextLineSize, in);
    MemoryStream out;
    ASSERT_EQ(writetextline(line, out), 0);
    // What the copy takes straight across is what the two give back.
    if (n > 0) {
      ASSERT_TRUE(whole) << round;
      ASSERT_EQ(in.pos, n) << round;
      ASSERT_EQ(out.data, bytes.substr(0, n)) << round;
      ++plain;
    }
    // And a line of 7-bit characters other than zero is always found.
    const size_t lf = bytes.find('\n');
    const bool clean = lf != std::string::npos && lf < TextLineSize &&
                       std::none_of(bytes.begin(), bytes.begin() + static_cast<long>(lf),
                                    [](char c) { return c == 0 || (c & 0x80); });
    ASSERT_EQ(n > 0, clean) << round;
  }
  EXPECT_GT(plain, 1000u);
}

TEST(TextLine, ALineReadWholeTakesTheRoomOfItsLength) {
  // A loaded catalogue keeps thousands of texts: one read through a large
  // run must not keep the room of the longest line it might have been.
  WindowStream win(std::string(40, 'x') + "\n" + std::string(300, 'y'), 1000);
  std::string line;
  ASSERT_TRUE(readtextline(line, 255, win));
  EXPECT_EQ(line.size(), 40u);
  EXPECT_LT(line.capacity(), 64u);
}

TEST(TextLine, WriteAddsOneLineFeedAndReportsShortWrites) {
  MemoryStream out;
  EXPECT_EQ(writetextline("Root", out), 0);
  EXPECT_EQ(writetextline("", out), 0);
  EXPECT_EQ(out.data, "Root\n\n");

  for (size_t limit : {0, 2, 4}) {
    MemoryStream fullbytes;
    LimitedStream full(fullbytes, limit);
    EXPECT_EQ(writetextline("Root", full), -1) << limit;
  }
}

TEST(TextLine, WordsAreLittleEndianAndEndOfFileReadsAsFFFF) {
  MemoryStream in("\x34\x12\xfe\xff\x01"s);
  EXPECT_EQ(readword(in), 0x1234);
  EXPECT_EQ(readword(in), 0xFFFE);
  EXPECT_EQ(readword(in), WordEof);  // one byte left
  EXPECT_EQ(readword(in), WordEof);

  MemoryStream out;
  EXPECT_TRUE(writeword(0x0102, out));
  EXPECT_EQ(out.data, "\x02\x01");
  MemoryStream fullbytes;
  LimitedStream full(fullbytes, 1);
  EXPECT_FALSE(writeword(0x0102, full));
}

TEST(TextLine, BlocksMustTransferWhole) {
  char buf[4];
  MemoryStream in("abcdefg");
  EXPECT_TRUE(readblock(buf, 4, in));
  EXPECT_FALSE(readblock(buf, 4, in));

  MemoryStream outbytes;
  LimitedStream out(outbytes, 3);
  EXPECT_FALSE(writeblock("abcd", 4, out));
}

TEST(TextLine, PresenceFlags) {
  const std::pair<std::string, PresenceFlag> cases[] = {
      {" ", PresenceFlag::Absent},    {"C", PresenceFlag::Present},   {"x", PresenceFlag::Present},
      {"\0"s, PresenceFlag::Present}, {"\xff", PresenceFlag::Failed}, {"", PresenceFlag::Failed},
  };
  for (const auto& [input, flag] : cases) {
    MemoryStream in(input);
    EXPECT_EQ(readflag(in), flag) << int(input.empty() ? -1 : input[0]);
  }
  MemoryStream out;
  EXPECT_TRUE(writeflag(true, out));
  EXPECT_TRUE(writeflag(false, out));
  EXPECT_EQ(out.data, "C ");
  MemoryStream fullbytes;
  LimitedStream full(fullbytes, 0);
  EXPECT_FALSE(writeflag(true, full));
}

}  // namespace
}  // namespace dlr
