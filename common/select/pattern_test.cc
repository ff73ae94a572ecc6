#include "common/select/pattern.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

TEST(PatternTest, MatchPatternCases) {
  struct Case {
    const char* pattern;
    const char* text;
    int want;
  } cases[] = {
      // A leading star means contains.
      {"*COM", "COMMAND", 1},
      {"*COM", "XCOMMAND", 1},
      {"*COM", "XCOM", 1},
      {"*COM", "XCO", 0},
      {"*COM", "", 0},
      // A star alone matches every text, the empty one included.
      {"*", "", 1},
      {"*", "ANYTHING", 1},
      // A later star is a prefix test and ends the comparison.
      {"AB*", "AB", 1},
      {"AB*", "ABCDEF", 1},
      {"AB*", "XAB", 0},
      {"A*B", "AXYZ", 1},
      {"A*B", "A", 1},
      {"A*B", "BA", 0},
      {"C*", "", 0},
      // '?' matches one character, or nothing at the end of the text.
      {"?", "", 1},
      {"??", "A", 1},
      {"AB??", "AB", 1},
      {"AB??", "ABC", 1},
      {"AB??", "ABCD", 1},
      {"AB??", "ABCDE", 0},
      {"A?C", "AC", 0},
      {"A?C", "ABC", 1},
      {"?B", "B", 0},
      // Plain characters: the whole text must be equal.
      {"", "", 1},
      {"", "A", 0},
      {"ABC", "ABC", 1},
      {"ABC", "ABCD", 0},
      {"ABCD", "ABC", 0},
      // Only the text is upper-cased.
      {"ABC", "abc", 1},
      {"*BC", "xbcx", 1},
      {"abc", "abc", 0},
      {"*bc", "abc", 0},
      // Wildcards after a leading star are ordinary characters.
      {"*AB*", "XABY", 0},
      {"*AB*", "XAB*Y", 1},
      {"*A?", "XAB", 0},
      {"*A?", "A?", 1},
      // A disk name pattern padded to 11 characters.
      {"MYDISK     ", "MYDISK     ", 1},
      {"MYDISK     ", "MYDISK2    ", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchpattern(c.pattern, c.text), c.want)
        << "'" << c.pattern << "' '" << c.text << "'";
}

TEST(PatternTest, TextsEndAtTheirFirstNul) {
  EXPECT_EQ(matchpattern("AB", std::string_view("AB\0C", 4)), 1);
  EXPECT_EQ(matchpattern("*C", std::string_view("AB\0C", 4)), 0);
}

TEST(PatternTest, MissingPatternOrTextNeverMatches) {
  EXPECT_EQ(matchtext(std::nullopt, std::string("ABC")), 0);
  EXPECT_EQ(matchtext(std::string("*"), std::nullopt), 0);
  EXPECT_EQ(matchtext(std::nullopt, std::nullopt), 0);
  EXPECT_EQ(matchtext(std::string("*"), std::string("")), 1);
  EXPECT_EQ(matchtext(std::string("GAME*"), std::string("games")), 1);
}

TEST(PatternTest, FindTextCases) {
  struct Case {
    const char* needle;
    const char* text;
    int want;
  } cases[] = {
      {"COM", "COMMAND", 1}, {"AND", "COMMAND", 1}, {"ANDX", "COMMAND", 0},
      {"MM", "comMand", 1},  {"A", "", 0},          {"", "", 0},
      {"", "X", 1},          {"?", "X", 0},         {"AAB", "AAAB", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findtext(c.needle, c.text), c.want) << "'" << c.needle << "' '" << c.text << "'";
}

TEST(PatternTest, MatchSpecNeedsNameAndExtension) {
  auto entry = [](const char* name, const char* ext) {
    FileEntry e;
    e.block.setName(name);
    e.block.setExt(ext);
    return e;
  };
  struct Case {
    SpecEntry spec;
    const char* name;
    const char* ext;
    int want;
  } cases[] = {
      {{"*", "*"}, "", "", 1},  // *.* takes comment entries too
      {{"*", "*"}, "README", "", 1},
      {{"*", ""}, "README", "", 1},  // '*' alone: no extension only
      {{"*", ""}, "README", "TXT", 0},
      {{"", "BAK"}, "", "BAK", 1},  // .BAK: an empty name only
      {{"", "BAK"}, "OLD", "BAK", 0},
      {{"", ""}, "", "", 1},  // a lone "."
      {{"", ""}, "A", "", 0},
      {{"*", "COM"}, "command", "com", 1},
      {{"COMMAND", "COM"}, "COMMAND", "EXE", 0},
      {{"C?", "C*"}, "CX", "COM", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchspec(c.spec, entry(c.name, c.ext)), c.want)
        << c.spec.name << "." << c.spec.ext << " on " << c.name << "." << c.ext;
}

}  // namespace
}  // namespace dlr
