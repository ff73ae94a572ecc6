// Text mode over a binary stream: what a reader gets of the bytes on the
// disk, what a writer's line ends become, and a write the disk refuses.
#include "common/platform/textstream.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"
#include "tests/support/limitedstream.h"
#include "tests/support/windowstream.h"

namespace dlr {
namespace {

TEST(TextStream, ReadingDropsACrBeforeLfAndEndsAtCtrlZ) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone\rcr\n", "lone\rcr\n"},
      {"\r\r\n\r", "\r\n\r"},
      {"end\x1a"
       "after\r\n",
       "end"},
      {"cr\r\x1a"
       "after",
       "cr\r"},
      {"\x1a", ""},
      {"", ""},
      {"a line\r\nand\r\r\nthe last\x1a\r\n", "a line\nand\r\nthe last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TextStream whole(std::make_unique<MemoryStream>(c.bytes));
    std::string got(c.bytes.size() + 4, '?');
    got.resize(whole.read(got.data(), got.size()));
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(whole.getbyte(), -1);
    // Byte by byte the same, whichever call takes them.
    TextStream bytes(std::make_unique<MemoryStream>(c.bytes));
    std::string one;
    for (int b; (b = one.size() % 2 ? bytes.nextbyte() : bytes.getbyte()) >= 0;)
      one += static_cast<char>(b);
    EXPECT_EQ(one, c.text);
    // The bytes up to a CR or a Ctrl-Z go out of the binary stream's buffer
    // untranslated: a CR LF or a Ctrl-Z at any place of it reads the same.
    for (size_t run : {1, 2, 3, 5}) {
      SCOPED_TRACE(run);
      TextStream shown(std::make_unique<WindowStream>(c.bytes, run));
      std::string taken;
      for (int b; (b = shown.nextbyte()) >= 0;) taken += static_cast<char>(b);
      EXPECT_EQ(taken, c.text);
      EXPECT_EQ(shown.getbyte(), -1);
    }
  }
}

TEST(TextStream, WritingSendsCrLfForEveryLf) {
  auto disk = std::make_unique<MemoryStream>();
  MemoryStream& bytes = *disk;
  TextStream out(std::move(disk));
  EXPECT_EQ(out.write("a\nb", 3), 3u);
  EXPECT_TRUE(out.puttext("\n\ncr\r\n"));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(bytes.data, "a\r\nb\r\n\r\ncr\r\r\n");
}

TEST(TextStream, AWriteTheDiskRefusesCountsTheBytesThatWentOutWhole) {
  MemoryStream bytes;
  TextStream out(std::make_unique<LimitedStream>(bytes, 3));
  // "ab" fits, the CR of the line end does, its LF does not.
  EXPECT_EQ(out.write("ab\ncd", 5), 2u);
  EXPECT_TRUE(out.error());
  EXPECT_EQ(bytes.data, "ab\r");
  out.clearerror();
  EXPECT_FALSE(out.error());
}

}  // namespace
}  // namespace dlr
