// The readers the export tests rely on must refuse what the formats do not
// allow, or a wrong export would pass them.
#include "tests/support/exportreaders.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The second record ends in a comma and so has an empty third field. The CR LF inside quotes stays
// in its field and does not end the record.
TEST(ReadCsvTest, ReadsQuotedAndPlainFields) {
  std::string error;
  auto r =
      readcsv("a,b,c\r\n\"x,1\",\"say \"\"hi\"\"\",\r\n\"two\r\nlines\",,\xC3\xA9\r\n", &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(
      *r, (Records{{"a", "b", "c"}, {"x,1", "say \"hi\"", ""}, {"two\r\nlines", "", "\xC3\xA9"}}));
}

// In turn: a bare LF, a last record without CR LF, a quote inside a plain field, text after a
// closing quote, an unclosed quote and a bare CR.
TEST(ReadCsvTest, RefusesWhatRfc4180DoesNotAllow) {
  for (std::string_view bad :
       {"a,b\n", "a,b", "a\"b\r\n", "\"a\"b\r\n", "\"open\r\n", "a\rb\r\n"}) {
    std::string error;
    EXPECT_FALSE(readcsv(bad, &error)) << bad;
    EXPECT_NE(error, "") << bad;
  }
}

TEST(ParseJsonTest, ReadsValuesAndEscapes) {
  std::string error;
  auto v = parsejson(
      R"( {"a":12,"b":-1.5e3,"c":"q\"\\\u00e9\ud83d\ude00\t","d":[true,false,null],"e":{}} )",
      &error);
  ASSERT_TRUE(v) << error;
  EXPECT_EQ(v->order, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_TRUE(v->member("a")->isinteger());
  EXPECT_EQ(v->member("a")->text, "12");
  EXPECT_FALSE(v->member("b")->isinteger());
  EXPECT_EQ(v->member("c")->text, "q\"\\\xC3\xA9\xF0\x9F\x98\x80\t");
  ASSERT_EQ(v->member("d")->items.size(), 3u);
  EXPECT_TRUE(v->member("d")->items[0].boolean);
  EXPECT_FALSE(v->member("d")->items[1].boolean);
  EXPECT_TRUE(v->member("d")->items[2].isnull());
  EXPECT_EQ(v->member("e")->type, JsonValue::Type::Object);
  EXPECT_EQ(v->member("zz"), nullptr);
}

TEST(ParseJsonTest, RefusesWhatRfc8259DoesNotAllow) {
  for (std::string_view bad :
       {"{\"a\":1,}", "{\"a\":1}{", "{\"a\":1,\"a\":2}", "\"tab\there\"", "\"\\x41\"", "\"\xFF\"",
        "01", "1.", "-", "{a:1}", "[1 2]", "\"\\ud800\"", "nul", "\"open"}) {
    std::string error;
    EXPECT_FALSE(parsejson(bad, &error)) << bad;
    EXPECT_NE(error, "") << bad;
  }
}

}  // namespace
}  // namespace dlr
