// Which entries a query finds: the patterns as the file selection matches
// them, their union, the disk, comment, category and .ARC filters, and the
// comment entries; and which command-line patterns are refused.
#include "dlrfind/query.h"

#include <gtest/gtest.h>

#include "tests/support/findcatalogue.h"

namespace dlr {
namespace {

/// What the query finds, each entry as NAME.EXT or, for a comment entry,
/// "#" and its comment.
std::vector<std::string> found(const Catalogue& cat, const Query& q) {
  std::vector<std::string> out;
  // The numbers come back in catalogue order, so the list built here shows both the order of the
  // finds and an entry found twice.
  for (uint16_t f : runquery(cat, q)) {
    const FileEntry& e = cat.files[f];
    // A comment entry's name and extension are empty, so its comment must stand for it. The "#"
    // keeps it apart from a file name; without a comment it would be a bare "#".
    if (e.isCommentEntry())
      out.push_back("#" + e.comment.value_or(""));
    else
      out.push_back(e.name() + (e.ext().empty() ? "" : "." + e.ext()));
  }
  return out;
}

// Goes through namepattern as a command line does, so the tests hold for what a user types, in
// UTF-8 and in either case.
SpecList names(std::initializer_list<std::string_view> patterns) {
  SpecList out;
  for (std::string_view p : patterns) {
    std::string why;
    std::optional<SpecEntry> spec = namepattern(p, &why);
    // A refused pattern fails the test but is left out of the list. Were it the only one, the list
    // would be empty, which runquery takes as every file; the message here then explains the odd
    // result.
    EXPECT_TRUE(spec) << p << ": " << why;
    if (spec) out.push_back(*spec);
  }
  return out;
}

// An empty argument gives an empty text, not none. runquery asks only whether a text is there, so
// "" still switches the filter on: its pattern becomes "*", which matches every comment there is.
std::optional<std::string> text(std::string_view arg) {
  std::string why;
  std::optional<std::string> t = containedtext(arg, &why);
  EXPECT_TRUE(t) << arg << ": " << why;
  return t;
}

// The result has the padding that the stored names have: "work" becomes WORK and seven blanks. A
// refused pattern would leave the disk filter off.
std::optional<std::string> volume(std::string_view arg) {
  std::string why;
  std::optional<std::string> t = volumepattern(arg, &why);
  EXPECT_TRUE(t) << arg << ": " << why;
  return t;
}

/// A query built option by option, as a command line gives it.
struct Q {
  // Each setter returns the object itself so that calls can be chained on a temporary. The result
  // must be copied, as the case tables do, or used within the same expression. A second call
  // replaces the patterns of the first.
  Q& n(std::initializer_list<std::string_view> patterns) {
    q.names = names(patterns);
    return *this;
  }
  Q& d(std::string_view pattern) {
    q.disk = volume(pattern);
    return *this;
  }
  Q& c(std::string_view t) {
    q.comment = text(t);
    return *this;
  }
  Q& g(std::string_view t) {
    q.category = text(t);
    return *this;
  }
  Q& arc() {
    q.arcOnly = true;
    return *this;
  }
  Query q;
};

// The files in catalogue order, without the comment entries, which runquery skips when neither a
// comment nor a category text is asked for. The last name is split in two literals because B and E
// are hex digits and would otherwise be read as part of the \x81 escape.
const std::vector<std::string> EveryFile = {"COMMAND.COM",
                                            "README",
                                            "TOOLS.ARC",
                                            "GREP.EXE",
                                            "CRC.COM",
                                            "PAC.EXE",
                                            "CHESS.EXE",
                                            "ODD.DAT",
                                            "LATE.DAT",
                                            "\x81"
                                            "BER.TXT"};

// Each case runs one query over the same catalogue. Patterns are given in UTF-8 while the wanted
// names are in code page 437, so \xC3\xBC in a pattern finds \x81 in a name.
TEST(QueryTest, FindsWhatTheFileSelectionSelects) {
  LoadedCatalogue c;
  struct Case {
    const char* what;
    Q q;
    std::vector<std::string> want;
  } cases[] = {
      {"no pattern: every file, no comment entry", Q(), EveryFile},
      {"*.* as well", Q().n({"*.*"}), EveryFile},
      {"an extension", Q().n({"*.COM"}), {"COMMAND.COM", "CRC.COM"}},
      {"the union, in catalogue order",
       Q().n({"*.EXE", "*.COM"}),
       {"COMMAND.COM", "GREP.EXE", "CRC.COM", "PAC.EXE", "CHESS.EXE"}},
      {"an entry once however many patterns match it",
       Q().n({"*.COM", "C*.COM"}),
       {"COMMAND.COM", "CRC.COM"}},
      {"* alone: names without an extension", Q().n({"*"}), {"README"}},
      {"a prefix, typed in lower case", Q().n({"read*.*"}), {"README"}},
      {"a leading * means contains", Q().n({"*MAND.COM"}), {"COMMAND.COM"}},
      {"? matches one character or the end", Q().n({"CR??.*", "?.COM"}), {"CRC.COM"}},
      {"a bit-7 name",
       Q().n({"\xC3\xBC*.TXT"}),
       {"\x81"
        "BER.TXT"}},
      {"an exact name matches no other", Q().n({"GREP.EX"}), {}},
      {"a disk, padded as a stored name",
       Q().d("work"),
       {"COMMAND.COM", "README", "TOOLS.ARC", "GREP.EXE", "CRC.COM", "PAC.EXE"}},
      {"a disk name with a bit-7 character",
       Q().d("G\xC3\x84MES"),
       {"CHESS.EXE", "ODD.DAT", "LATE.DAT",
        "\x81"
        "BER.TXT"}},
      {"a disk prefix", Q().n({"*.EXE"}).d("G*"), {"CHESS.EXE"}},
      {"a part of a disk name misses unless it begins with *", Q().d("WOR"), {}},
      {"a comment text, case ignored", Q().c("find"), {"GREP.EXE"}},
      {"comment entries of subdirectories", Q().c("LIVE"), {"#Tools live here"}},
      {"an empty comment text: everything with a comment",
       Q().c(""),
       {"#Work disk, daily", "#Tools live here", "README", "GREP.EXE", "PAC.EXE", "CHESS.EXE",
        "\x81"
        "BER.TXT"}},
      {"wildcards in a text are plain characters", Q().c("*"), {}},
      {"a ? in a text is a ?",
       Q().c("?"),
       {"\x81"
        "BER.TXT"}},
      {"a category text", Q().g("util"), {"GREP.EXE"}},
      {"a category of a disk comment entry", Q().g("backup"), {"#Work disk, daily"}},
      {"comment and category together", Q().c("GAME").g("games"), {"PAC.EXE"}},
      {"*.* keeps the comment entries",
       Q().n({"*.*"}).c(""),
       {"#Work disk, daily", "#Tools live here", "README", "GREP.EXE", "PAC.EXE", "CHESS.EXE",
        "\x81"
        "BER.TXT"}},
      {"a pattern with an extension never matches a comment entry", Q().n({"*.COM"}).c(""), {}},
      // A comment entry's name and extension are empty, which ? matches.
      {"?.? matches the comment entries",
       Q().n({"?.?"}).c(""),
       {"#Work disk, daily", "#Tools live here"}},
      {"after a leading * the rest is literal", Q().n({"*MAN*.COM"}), {}},
      {"ARC files and their members", Q().arc(), {"TOOLS.ARC", "GREP.EXE", "CRC.COM"}},
      {"ARC members by name", Q().n({"*.COM"}).arc(), {"CRC.COM"}},
      {"a disk and a comment",
       Q().d("*ME").c(""),
       {"CHESS.EXE",
        "\x81"
        "BER.TXT"}},
  };
  // Whole lists are compared, so a missing, extra, repeated or misplaced entry fails the case. The
  // first q is the builder, the second the query in it.
  for (const Case& k : cases) EXPECT_EQ(found(c.cat, k.q.q), k.want) << k.what;
}

// A name shorter than 11 characters that the cataloguer ended with a line
// feed is the same name as the blank-padded one.
TEST(QueryTest, ADiskNameEndedByALineFeedIsFoundByItsName) {
  LoadedCatalogue c(
      "disk \"WORK\\n\" raw\nfile A.TXT\ndisk WORKS\nfile B.TXT\ndisk WORK\nfile C.TXT\n");
  // Makes sure that the name was stored with its line feed and without padding; otherwise the
  // searches below would pass without reaching the case they are for.
  ASSERT_EQ(c.cat.disks[0].name, "WORK\n");
  // WORK with its line feed is seen as WORK and seven blanks, equal to the padded pattern. WORKS
  // has an S where the pattern has its first blank, so B.TXT is not found.
  EXPECT_EQ(found(c.cat, Q().d("work").q), (std::vector<std::string>{"A.TXT", "C.TXT"}));
  EXPECT_EQ(found(c.cat, Q().d("*ORK").q), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  // The ? stands for the S of WORKS and for the first blank after WORK on the other two disks.
  EXPECT_EQ(found(c.cat, Q().d("WORK?").q), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

// The limits count characters after the conversion to code page 437, not UTF-8 bytes. Only a to z
// are upper-cased, so a capital U with umlaut must be typed as such to give \x9A; the small one
// stays \x81.
TEST(QueryTest, NamePatternsAreSplitAsTypedSpecs) {
  struct Case {
    std::string_view arg;
    std::string name, ext;
  } cases[] = {
      {"*.com", "*", "COM"},
      {"READ*.*", "READ*", "*"},
      {"*", "*", ""},
      {".BAK", "", "BAK"},
      {"README.", "README", ""},
      {"\xC3\x9C"
       "BER.TXT",
       "\x9A"
       "BER",
       "TXT"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<SpecEntry> spec = namepattern(c.arg, &why);
    // This must end the test on a refusal, since the next lines read through spec.
    ASSERT_TRUE(spec) << c.arg << ": " << why;
    EXPECT_EQ(spec->name, c.name) << c.arg;
    EXPECT_EQ(spec->ext, c.ext) << c.arg;
  }
  EXPECT_EQ(volume("work"), "WORK       ");
  // A pattern with a leading * gets no blanks: the rest is looked for anywhere in the name, and
  // blanks after ORK would keep it from matching WORKS.
  EXPECT_EQ(volume("*ORK"), "*ORK");
  // Eleven characters is the longest name accepted; the twelve of TWELVECHARSX are refused in the
  // next test.
  EXPECT_EQ(volume("ELEVENCHARS"), "ELEVENCHARS");
}

// Control characters are looked for first, then characters that code page 437 lacks, then an empty
// pattern, a path and the lengths; the first that applies gives the reason. A.B.C is refused for
// its second dot alone: the 3 characters after the first dot would fit the limit.
TEST(QueryTest, RefusesPatternsThatCouldOnlyMisleadOrFail) {
  struct Case {
    std::string_view arg;
    std::string_view why;
  } names[] = {
      {"", "empty pattern"},
      {"LONGERNAME.TXT", "a file name has at most 8 characters and an extension at most 3"},
      {"A.TEXT", "a file name has at most 8 characters and an extension at most 3"},
      {"A.B.C", "a file name has at most 8 characters and an extension at most 3"},
      {"\\DOS\\*.COM", "a file name pattern holds no drive or folder"},
      {"C:*.COM", "a file name pattern holds no drive or folder"},
      {"bin/*", "a file name pattern holds no drive or folder"},
      {"\xE2\x82\xAC.COM", "not a text of code page 437"},  // €
      {"\xFF.COM", "not a text of code page 437"},          // no UTF-8
      {"\x1B[2J", "an escape cannot be searched for"},
      {"A\x01.COM", "the control character 0x01 cannot be searched for"},
  };
  for (const Case& c : names) {
    // Set anew for each case, so that a reason left from the case before cannot pass for this one.
    std::string why;
    EXPECT_FALSE(namepattern(c.arg, &why)) << c.arg;
    EXPECT_EQ(why, c.why) << c.arg;
  }
  std::string why;
  EXPECT_FALSE(volumepattern("", &why));
  EXPECT_EQ(why, "empty pattern");
  EXPECT_FALSE(volumepattern("TWELVECHARSX", &why));
  EXPECT_EQ(why, "a volume name has at most 11 characters");
  // A control character is named, not shown as its glyph.
  EXPECT_FALSE(containedtext("tab\there", &why));
  // The text is refused as a whole for the one tab in it, and the reason names that character
  // rather than the text.
  EXPECT_EQ(why, "a tab cannot be searched for");
}

}  // namespace
}  // namespace dlr
