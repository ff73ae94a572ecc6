/*
 * Checks the reading of a printer definition file from the name prompt to the filled fields. A
 * test writes a definition into an in-memory directory, scripts the keys, lets getprintdef read it
 * and compares the definition and the screen bytes. The helpers build a complete file, in which a
 * test changes single lines or cuts the end. Within a test the definition lives on between reads,
 * and getprintdef skips one already loaded, so a test that reads again after a success clears
 * defLoaded or calls readprintdef.
 */
#include "dlrlist/printdef.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/golden.h"
#include "tests/support/hosttest.h"

namespace dlr {
namespace {

using Lines = std::vector<std::string>;

/// The 22 value lines of a complete definition, in file order.
Lines values() {
  // Tests replace lines by index: 0 is the printer name, 1 the label id, 2 to 4 the list, label
  // and cover init bytes, 5 the deinit bytes, 6 to 14 the sizes from labelMargin to coverLength,
  // 15 the cover page advance, 16 to 21 the box characters.
  return {"Test printer", "Test label", "27, 64", "27,67,6", "27 48", "12", "5",  "3",
          "34",           "2",          "6",      "5",       "8",     "66", "40", "12",
          "179",          "196",        "218",    "191",     "192",   "217"};
}

/// A definition file: comment lines, the marker, then a caption line before
/// every value line.
std::string layout(const Lines& vals, const std::string& marker = "----------",
                   const std::string& eol = "\n") {
  // The text after the marker shows that the rest of the marker line is ignored.
  std::string s =
      "A printer definition" + eol + "for the tests" + eol + marker + " the values" + eol;
  int pair = 1;
  for (const std::string& v : vals) s += "caption " + std::to_string(pair++) + eol + v + eol;
  return s;
}

// Each number is cut to one char, so 217 compares equal to the byte read from the file whether
// char is signed or not.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

class PrintDefTest : public HostConsoleTest<Config> {
 protected:
  // The body runs after dir is constructed, although dir is declared further down, so its path can
  // serve as the default name that a bare Enter accepts.
  PrintDefTest() { host.env["DLRPRINT"] = dir.path("PRN.DEF"); }

  /// Writes PRN.DEF and reads it with Enter at the name prompt.
  int read(const std::string& content, const std::string& script = "\r") {
    dir.write("PRN.DEF", content);
    return run(script);
  }
  int run(const std::string& script) {
    host.keys.type(script);
    host.screen.bytes.clear();
    int result = getprintdef(con, DriveCheck{}, def);
    // Every scripted key must have been taken: a key left over means that a prompt or a wait did
    // not come.
    EXPECT_EQ(host.keys.pos, script.size()) << shown();
    return result;
  }
  const std::string& shown() const { return host.screen.bytes; }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

  PrinterDefinition def;
  MemoryDir dir{host.memfiles, "/test"};
};

TEST_F(PrintDefTest, ReadsEveryPairInOrder) {
  ASSERT_EQ(read(layout(values())), 0) << shown();
  EXPECT_TRUE(
      shows("\r\nName of printer configuration file (default " + dir.path("PRN.DEF") + "):\r\n"))
      << shown();
  EXPECT_TRUE(shows("Configured for Test printer\r\n")) << shown();
  EXPECT_EQ(def.defLoaded, 1);
  EXPECT_EQ(def.defFileName, dir.path("PRN.DEF"));
  EXPECT_EQ(def.labelId, "Test label");
  EXPECT_EQ(def.listInit, bytes({27, 64}));
  EXPECT_EQ(def.labelInit, bytes({27, 67, 6}));
  EXPECT_EQ(def.coverInit, bytes({27, 48}));
  EXPECT_EQ(def.deinit, bytes({12}));
  EXPECT_EQ((std::vector<int>{def.labelMargin, def.labelColumns, def.labelWidth,
                              def.labelSeparation, def.labelLength, def.labelPrintableLength,
                              def.coverMargin, def.coverWidth, def.coverLength}),
            (std::vector<int>{5, 3, 34, 2, 6, 5, 8, 66, 40}));
  EXPECT_EQ(def.coverPageAdvance, bytes({12}));
  EXPECT_EQ((std::vector<int>{def.boxSide, def.boxTop, def.boxUpperLeft, def.boxUpperRight,
                              def.boxLowerLeft, def.boxLowerRight}),
            (std::vector<int>{179, 196, 218, 191, 192, 217}));
  // Failed reads beep, so the absence of a bell byte shows that no error was reported on the way.
  EXPECT_FALSE(shows("\a"));
}

TEST_F(PrintDefTest, ReadsTextModeLinesWithBit7Cleared) {
  Lines v = values();
  v[1] = "\xC1\xE2\xE3";  // 'A' 'b' 'c' with bit 7 set
  // Also covers CR LF line ends, a marker of just four hyphens, and a Ctrl-Z directly after the
  // last value line, which must still be read as 217.
  ASSERT_EQ(read(layout(v, "----", "\r\n") + "\x1A" + "ignored after Ctrl-Z\n"), 0) << shown();
  EXPECT_EQ(def.labelId, "Abc");
  EXPECT_EQ(def.boxLowerRight, 217);
}

// Taken together the cases give the rule: after a number the reader moves on to the next comma or
// blank, so "27x 64" gives both numbers, but where no number starts the list ends, so "27,x,64"
// gives only 27. Values keep their low byte: -1 becomes 255, 300 becomes 44 and 256 becomes 0.
TEST_F(PrintDefTest, ValueLinesAsNumbers) {
  struct Case {
    const char* line;
    std::string listInit;
  };
  const Case cases[] = {
      {"27, 64", bytes({27, 64})},
      {"27,64", bytes({27, 64})},
      {"27 64", bytes({27, 64})},
      {"27 ,, 64,", bytes({27, 64})},
      {"27\t64", bytes({27})},  // a tab does not separate: "%d" stops at it
      {"\t27", bytes({27})},    // but leading white space is skipped
      {"", ""},
      {"none", ""},
      {"27,x,64", bytes({27})},
      {"27x 64", bytes({27, 64})},
      {"-1, +2, 300, 256", bytes({255, 2, 44, 0})},
      {"- 1", ""},
      {"99999999999", bytes({99999999999 % 256})},
  };
  for (const Case& c : cases) {
    Lines v = values();
    v[2] = c.line;
    // Without this the second case would find the definition loaded and leave its Enter unread.
    def.defLoaded = 0;
    ASSERT_EQ(read(layout(v)), 0) << c.line << "\n" << shown();
    EXPECT_EQ(def.listInit, c.listInit) << c.line;
    // A malformed list is no error; it only comes out shorter or empty.
    EXPECT_FALSE(shows("\a")) << c.line;
  }
}

TEST_F(PrintDefTest, FieldsKeepTheirMaximumAndLowByte) {
  Lines v = values();
  // 52 numbers for a field that keeps 50; the deinit line below has 12 for a field that keeps 10.
  // The surplus is dropped without a message.
  v[2] =
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 "
      "34 35 "
      "36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52";
  v[5] = "1,2,3,4,5,6,7,8,9,10,11,12";
  v[6] = "300";
  v[7] = "";
  v[8] = "7 8";
  v[15] = "0";
  ASSERT_EQ(read(layout(v)), 0) << shown();
  EXPECT_EQ(def.listInit.size(), 50u);
  EXPECT_EQ(def.listInit.back(), 50);
  EXPECT_EQ(def.deinit, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Single numbers are cut to a byte as well: 300 - 256 = 44. An empty line gives 0, and of "7 8"
  // only the first number counts.
  EXPECT_EQ(def.labelMargin, 44);
  EXPECT_EQ(def.labelColumns, 0);
  EXPECT_EQ(def.labelWidth, 7);
  // A lone 0 is stored as one zero byte, not as an empty text, and advancebyhand takes that as
  // true.
  EXPECT_EQ(def.coverPageAdvance, bytes({0}));
  EXPECT_TRUE(advancebyhand(def));
}

TEST_F(PrintDefTest, MarkerIsFourHyphensAtTheStart) {
  EXPECT_EQ(read(layout(values(), "----------")), 0);
  // Near misses: indented, one hyphen short, and four hyphens with a gap between them.
  for (const char* marker : {"  ----", "---", "-- --"}) {
    def.defLoaded = 0;
    // Without a marker line every line is a comment.
    EXPECT_EQ(read(layout(values(), marker)), 1) << marker;
    EXPECT_TRUE(shows("Unable to find string ---- marking end of comments")) << marker << "\n"
                                                                             << shown();
    EXPECT_FALSE(shows("hit any key"));
    EXPECT_EQ(def.defLoaded, 0);
  }
}

// A last line without its line end counts as missing, even when it holds a whole value, as the 217
// of the last case does.
TEST_F(PrintDefTest, FileEndingEarlyNamesTheField) {
  struct Case {
    size_t pairs;  // complete pairs before the file ends
    std::string tail;
    const char* message;
  };
  const Case cases[] = {
      {0, "", "Error reading printer name field"},
      {0, "caption\nno line end", "Error reading printer name field"},
      {1, "caption\n", "Error reading label id field"},
      {2, "", "Error reading printer 1,2,... init field from printer config file"},
      {6, "caption\n", "Error reading label margin field from printer config file"},
      {15, "", "Error reading cover page advance field from printer config file"},
      {21, "caption\n217", "Error reading box lower right field from printer config file"},
  };
  for (const Case& c : cases) {
    Lines v = values();
    v.resize(c.pairs);
    std::string content = layout(v) + c.tail;
    // Resets the whole definition, so the checks after the loop see only what the last case read:
    // 21 complete pairs, up to boxLowerLeft.
    def = PrinterDefinition{};
    EXPECT_EQ(read(content), 1) << c.message;
    EXPECT_TRUE(shows(c.message)) << c.message << "\n" << shown();
    EXPECT_TRUE(shows("\a"));
    EXPECT_FALSE(shows("hit any key"));
    EXPECT_EQ(def.defLoaded, 0);
  }
  // Fields before the failure keep what was read.
  EXPECT_EQ(def.boxLowerLeft, 192);
  EXPECT_EQ(def.listInit, bytes({27, 64}));
}

TEST_F(PrintDefTest, LoadedDefinitionIsNotAskedForAgain) {
  ASSERT_EQ(read(layout(values())), 0);
  // With no keys scripted and an empty screen expected, this shows that the call returns before it
  // prompts.
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(shown(), "");
}

TEST_F(PrintDefTest, ReadAgainOffersThePreviousName) {
  dir.write("OTHER.DEF", layout(values()));
  // The default file is empty and would fail to load, so success proves that the typed name was
  // used.
  dir.write("PRN.DEF", "");
  host.keys.script = "OTHER\r";
  // A typed name is completed from the default: directory and extension.
  ASSERT_EQ(getprintdef(con, DriveCheck{}, def), 0) << shown();
  EXPECT_EQ(def.defFileName, dir.path("OTHER.DEF"));
  host.screen.bytes.clear();
  host.keys.type("\r");
  // Unlike getprintdef, readprintdef asks even though defLoaded is 1, and its default is now the
  // name loaded last.
  EXPECT_EQ(readprintdef(con, DriveCheck{}, def), 0);
  EXPECT_TRUE(shows("(default " + dir.path("OTHER.DEF") + "):")) << shown();
  EXPECT_EQ(def.defLoaded, 1);
}

TEST_F(PrintDefTest, DefaultNameComesFromDlrprintThenTheBuiltIn) {
  host.env.erase("DLRPRINT");
  EXPECT_EQ(run("\x1b"), 1);
  EXPECT_TRUE(shows("(default DLRPRINT.DEF):")) << shown();
  // A value that ends in a backslash names only a directory, and the built-in file name is added
  // to it.
  host.env["DLRPRINT"] = "A:\\DEFS\\";
  EXPECT_EQ(run("\x1b"), 1);
  EXPECT_TRUE(shows("(default A:\\DEFS\\DLRPRINT.DEF):")) << shown();
}

TEST_F(PrintDefTest, RefusalsLeaveItNotLoaded) {
  struct Case {
    const char* dlrprint;  // nullptr: the test's PRN.DEF
    const char* keys;
    std::string message;
  };
  const Case cases[] = {
      {nullptr, "\x1b", "*** Command aborted ***"},
      {nullptr, "MISSING\r", "File " + dir.path("MISSING.DEF") + " not found"},
      {"Q:\\PRN.DEF", "\r ", "Invalid drive mode letter Q:"},
  };
  dir.write("PRN.DEF", layout(values()));
  for (const Case& c : cases) {
    // The Q: value stays in the environment for later cases, so that case has to come last.
    if (c.dlrprint) host.env["DLRPRINT"] = c.dlrprint;
    // A name kept from an earlier case would be offered in place of the one from DLRPRINT.
    def.defFileName.clear();
    EXPECT_EQ(run(c.keys), 1) << c.keys;
    EXPECT_TRUE(shows(c.message)) << c.message << "\n" << shown();
    EXPECT_FALSE(shows("Configured for"));
    EXPECT_EQ(def.defLoaded, 0);
  }
}

TEST_F(PrintDefTest, LabelIdBeyondFreeMemoryIsRefused) {
  Lines v = values();
  v[1] = std::string(100, 'L');
  // 80 bytes free are too few for the label id of 100 characters.
  host.memory = 80;
  EXPECT_EQ(read(layout(v)), 1);
  EXPECT_TRUE(shows("Out of memory reading printer configuration")) << shown();
  EXPECT_EQ(def.defLoaded, 0);
}

TEST_F(PrintDefTest, SampleDefinitionLoads) {
  dir.write("DLRPRINT.DEF", sourcebytes("sample/DLRPRINT.DEF"));
  host.env["DLRPRINT"] = dir.path("DLRPRINT.DEF");
  ASSERT_EQ(run("\r"), 0) << shown();
  EXPECT_TRUE(shows("Configured for ")) << shown();
  // The sizes are held only to lower bounds, so the sample can be adjusted without touching this
  // test.
  EXPECT_EQ(def.boxUpperLeft, 218);
  EXPECT_GT(def.coverWidth, 4);
  EXPECT_GT(def.coverLength, 2);
  EXPECT_GE(def.labelColumns, 1);
}

}  // namespace
}  // namespace dlr
