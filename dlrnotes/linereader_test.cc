#include "dlrnotes/linereader.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/platform/memorystream.h"
#include "tests/support/memoryfiles.h"
#include "tests/support/windowstream.h"

namespace dlr {
namespace {

std::vector<std::string> readall(Stream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (readcommentline(in, line)) lines.push_back(line);
  return lines;
}

// The lines of the bytes, the same whether the stream hands them out one by
// one or shows them in its buffer a few at a time.
std::vector<std::string> readall(const std::string& bytes) {
  MemoryStream in(bytes);
  std::vector<std::string> lines = readall(in);
  for (size_t run : {1, 3, 7, 300}) {
    WindowStream shown(bytes, run);
    EXPECT_EQ(readall(shown), lines) << "shown " << run << " at a time";
  }
  return lines;
}

TEST(LineReaderTest, CleansEachLine) {
  const std::string a250(250, 'a');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"dos\r\nmid\rdle\n", {"dos", "middle"}},
      // Bit 7 is dropped before the line feed is looked for.
      {"\xC1\xE2\n", {"Ab"}},
      {"x\x8Ay\n", {"x", "y"}},
      {"\tx\n", {"        x"}},
      {"abc\tx\n", {"abc     x"}},
      {"abcdefgh\tx\t\n", {"abcdefgh        x       "}},
      // Control characters other than CR, LF and tab stay for the comment
      // rules.
      {"a\x01\x7F\x1A\n", {"a\x01\x7F\x1A"}},
      // A tab at column 250 fills only up to the cut.
      {a250 + "\tZ\n", {a250 + "    ", "Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readall(c.bytes), c.lines);
  }
}

TEST(LineReaderTest, LongLinesGoOnAsTheNextLine) {
  EXPECT_EQ(readall(std::string(300, 'a') + "\n"),
            (std::vector<std::string>{std::string(254, 'a'), std::string(46, 'a')}));
  // The line feed after exactly 254 characters ends an empty next line.
  EXPECT_EQ(readall(std::string(254, 'b') + "\nc\n"),
            (std::vector<std::string>{std::string(254, 'b'), "", "c"}));
}

TEST(LineReaderTest, LastLineWithoutLineFeedIsNotRead) {
  EXPECT_EQ(readall("first\nlast"), std::vector<std::string>{"first"});
  EXPECT_EQ(readall("only"), std::vector<std::string>{});
  EXPECT_EQ(readall(""), std::vector<std::string>{});
}

TEST(LineReaderTest, CtrlZEndsAFileOpenedAsText) {
  MemoryHost host;
  host.memfiles.put("NOTES.TXT", "one\r\ntwo\r\n\x1Athree\r\n");
  std::unique_ptr<Stream> in = host.files().open("NOTES.TXT", OpenMode::ReadText);
  ASSERT_TRUE(in);
  EXPECT_EQ(readall(*in), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace dlr
