// A text that holds a byte whose low 7 bits are LF (a typed 0x8A, the 'e'
// grave of code page 437) is written so that it reads back as one line,
// the lines after it in place; DLRJOIN with such a common category writes a
// merged file that reads back whole.
#include "common/catalogue/records.h"
#include "common/platform/memorystream.h"
#include "dlrjoin/merge.h"
#include "tests/support/faulttest.h"

namespace dlr {
namespace {

TEST(TextLine, ByteThatReadsAsALineEndIsWrittenAsABlank) {
  for (std::string_view text : {"Cr\x8Ame", "Cr\nme"}) {
    MemoryStream out;
    ASSERT_EQ(writetextline(text, out), 0);
    ASSERT_EQ(writetextline("next", out), 0);
    EXPECT_EQ(out.data, "Cr me\nnext\n");
    std::string line;
    ASSERT_TRUE(readtextline(line, TextLineSize, out));
    EXPECT_EQ(line, "Cr me");
    ASSERT_TRUE(readtextline(line, TextLineSize, out));
    EXPECT_EQ(line, "next");
  }
  // Wherever it stands in a longer text.
  for (size_t at = 0; at < 17; ++at) {
    std::string text = "seventeen letters", blanked = text;
    text[at] = '\x8A';
    blanked[at] = ' ';
    MemoryStream out;
    ASSERT_EQ(writetextline(text, out), 0);
    EXPECT_EQ(out.data, blanked + "\n") << at;
  }
}

TEST_F(FaultTest, MergeWithSuchACommonCategoryReadsBackWhole) {
  dir.write("A.DIR", catalogue("disk ONE\nfile A.TXT\nfile B.TXT\n"));
  dir.write("B.DIR", catalogue("disk TWO\nfile C.TXT\n"));
  ScreenSettings settings;
  Console early(host, settings, ConsoleForm::Early);
  keys("D:A.DIR\rD:B.DIR\rD:OUT.DIR\rCr\x8Ame\r\r");
  ASSERT_EQ(runjoin(early), 0);
  std::optional<std::string> out = dir.read("OUT.DIR");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out,
            catalogue("disk ONE files=2\ndisk TWO files=1\nfile A.TXT disk=0 category=\"Cr me\"\n"
                      "file B.TXT disk=0 category=\"Cr me\"\nfile C.TXT disk=1\n"));
}

}  // namespace
}  // namespace dlr
