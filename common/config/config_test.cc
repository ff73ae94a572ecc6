/*
 * Checks the configuration defaults and what depends on them: the date order, the table limits,
 * the completed file name and the category table. The first tests put wrong values into the record
 * or the fake host, run one step and compare the fields. The last three go through getname,
 * because an Alt+letter key at the line editor inserts the text that the category table holds for
 * that letter.
 */
#include "common/config/config.h"

#include <gtest/gtest.h>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

struct ConfigTest : HostConsoleTest<> {
  /// Alt+letter as the keyboard sends it: 0, then the letter key's scan code.
  static std::string alt(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
  // Scan codes follow the place of a key on the keyboard, not the alphabet, so they cannot be
  // computed from the letter.
  static constexpr uint8_t ScanA = 0x1E, ScanB = 0x30, ScanW = 0x11, ScanZ = 0x2C;
};

TEST_F(ConfigTest, DateOrderFollowsStyleAndStrayStylesBecomeZero) {
  using P = DatePart;
  struct Case {
    int16_t style;
    int16_t after;
    std::array<DatePart, 3> order;
  } cases[] = {
      {0, 0, {P::Month, P::Day, P::Year}},  {1, 1, {P::Day, P::Month, P::Year}},
      {2, 2, {P::Year, P::Month, P::Day}},  {3, 3, {P::Day, P::Month, P::Year}},
      {5, 0, {P::Month, P::Day, P::Year}},  {7, 0, {P::Month, P::Day, P::Year}},
      {-1, 0, {P::Month, P::Day, P::Year}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    cfg.dateStyle = c.style;
    // No style gives this order, so a setdateorder that left the array alone would fail in every
    // case.
    cfg.dateOrder = {P::Year, P::Year, P::Year};
    setdateorder(cfg);
    EXPECT_EQ(cfg.dateStyle, c.after);
    EXPECT_EQ(cfg.dateOrder, c.order);
  }
}

TEST_F(ConfigTest, DefaultsStepSetsEveryFieldAndClearsTheScreen) {
  // Start from the opposite of every default, so each one must be set.
  cfg.rawMode = cfg.expertMode = 1;
  cfg.printerWidth = 132;
  cfg.linesPerPage = 1;
  cfg.leftMargin = 9;
  con.snowCheck = 1;
  cfg.colourWanted = cfg.printDupFlag = cfg.truncateLines = cfg.extractArc = cfg.pauseAtPageEnd = 1;
  cfg.ibmPfLayout = cfg.oneLine = cfg.makeBakFiles = 0;
  cfg.printCategory = cfg.printComment = cfg.printArcName = cfg.printSubdir = cfg.printVolume = 0;
  cfg.printSeconds = cfg.printTime = cfg.printDate = cfg.printSize = 0;
  cfg.dateStyle = 2;
  // Makes dateOrder start with the year as well, so the defaults step has to reset the order and
  // not just the style.
  setdateorder(cfg);
  cfg.exceptions = {{"A", "B"}, {"C", ""}};
  cfg.driveRoot = {"B:\\", "C:\\"};
  cfg.driveSpec = {"B:\\*.*", "C:\\*.*"};
  cfg.savedMaxFiles = cfg.savedMaxDisks = cfg.savedMaxSubdirs = 7;
  con.videoOffValue = con.videoOnValue = 0;
  // Two rows of 160 bytes down, so the 0 expected below shows that the cursor went home.
  con.cursorOffset = 320;
  con.messageBuffer[0] = 'x';

  setconfigdefaults(con, cfg, std::nullopt);

  EXPECT_EQ(cfg.rawMode, 0);
  EXPECT_EQ(cfg.expertMode, 0);
  EXPECT_EQ(cfg.printerWidth, 80);
  EXPECT_EQ(cfg.linesPerPage, 60);
  EXPECT_EQ(cfg.leftMargin, 0);
  EXPECT_EQ(con.snowCheck, 0);
  for (int16_t v :
       {cfg.colourWanted, cfg.printDupFlag, cfg.truncateLines, cfg.extractArc, cfg.pauseAtPageEnd})
    EXPECT_EQ(v, 0);
  for (int16_t v : {cfg.ibmPfLayout, cfg.oneLine, cfg.makeBakFiles, cfg.printCategory,
                    cfg.printComment, cfg.printArcName, cfg.printSubdir, cfg.printVolume,
                    cfg.printSeconds, cfg.printTime, cfg.printDate, cfg.printSize})
    EXPECT_EQ(v, 1);
  EXPECT_EQ(cfg.dateStyle, 0);
  EXPECT_EQ(cfg.dateOrder, (std::array{DatePart::Month, DatePart::Day, DatePart::Year}));
  ASSERT_EQ(cfg.exceptions.size(), 1u);
  EXPECT_EQ(cfg.exceptions[0].name, "COMMAND");
  EXPECT_EQ(cfg.exceptions[0].ext, "COM");
  EXPECT_EQ(cfg.driveRoot, (std::array<std::string, 2>{"A:\\", "A:\\"}));
  EXPECT_EQ(cfg.driveSpec, (std::array<std::string, 2>{"A:\\*.*", "A:\\*.*"}));
  EXPECT_EQ(cfg.savedMaxFiles, 0);
  EXPECT_EQ(cfg.savedMaxDisks, 0);
  EXPECT_EQ(cfg.savedMaxSubdirs, 0);
  EXPECT_EQ(con.videoOffValue, 0x01);
  EXPECT_EQ(con.videoOnValue, 0x2D);
  EXPECT_EQ(con.cursorOffset, 0);
  EXPECT_EQ(con.messageBuffer[0], '\0');
  // The clearing goes out as the ANSI sequence ESC [2J, which the fake screen collects among the
  // control bytes.
  EXPECT_NE(host.screen.controlbytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(cfg.configFileName, "DISKLORE.CNF");
}

// The threshold itself still gives the small limits and one byte more the large ones. The last
// case, 2 to the power of 40, has 32 zero low bits, so a size cut to 32 bits would wrongly choose
// the small limits.
TEST_F(ConfigTest, LimitsFollowTheFreeMemoryThreshold) {
  struct Case {
    uint64_t memory;
    uint16_t files, disks, subdirs;
  } cases[] = {
      {0, 1000, 100, 200},
      {119000, 1000, 100, 200},
      {119001, 3000, 300, 600},
      {uint64_t{1} << 40, 3000, 300, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    host.memory = c.memory;
    setconfigdefaults(con, cfg, std::nullopt);
    EXPECT_EQ(cfg.maxFiles, c.files);
    EXPECT_EQ(cfg.maxDisks, c.disks);
    EXPECT_EQ(cfg.maxSubdirs, c.subdirs);
  }
}

// Directory, name and extension are completed one by one: "OTHER.CFG" takes just the directory
// from the variable, while "OTHER" without a variable takes just the default extension.
TEST_F(ConfigTest, ConfigFileNameIsCompletedFromVariableThenDefault) {
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> variable;
    std::string name;
  } cases[] = {
      {std::nullopt, std::nullopt, "DISKLORE.CNF"},
      {std::nullopt, "C:\\CFG\\MINE", "C:\\CFG\\MINE.CNF"},
      {std::nullopt, "C:\\CFG\\", "C:\\CFG\\DISKLORE.CNF"},
      {"OTHER.CFG", "C:\\CFG\\MINE.CNF", "C:\\CFG\\OTHER.CFG"},
      {"OTHER", std::nullopt, "OTHER.CNF"},
      {"B:\\X\\Y.Z", "C:\\CFG\\MINE.CNF", "B:\\X\\Y.Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the variable of the case before would still be set in a case that has none.
    host.env.clear();
    if (c.variable) host.env["DLRICNF"] = *c.variable;
    setconfigdefaults(con, cfg, c.given);
    EXPECT_EQ(cfg.configFileName, c.name);
  }
}

TEST_F(ConfigTest, CategoryDefaultsFillFourLettersAndClearTheRest) {
  // Old text in every slot shows that the letters without a default are emptied, not skipped.
  cfg.categories.fill("old");
  setcategorydefaults(cfg);
  for (size_t slot = 0; slot < cfg.categories.size(); ++slot) {
    SCOPED_TRACE(slot);
    // The slot is the letter's distance from A: B is 1, G is 6, U is 20 and W is 22.
    const char* expected = slot == 1    ? "Business"
                           : slot == 6  ? "Games"
                           : slot == 20 ? "Utilities"
                           : slot == 22 ? "Word Processing"
                                        : "";
    EXPECT_EQ(cfg.categories[slot], expected);
  }
}

// Inserted text behaves like typed text: it follows upcase, and backspace removes its last
// characters. A letter without a category beeps and inserts nothing, so Enter right after it gives
// nullopt, as for an empty line.
TEST_F(ConfigTest, AltLetterInsertsItsCategoryAtTheLineEditor) {
  setcategorydefaults(cfg);
  struct Case {
    std::string keys;
    int upcase;
    std::optional<std::string> answer;
    bool beeps;
  } cases[] = {
      {alt(ScanB) + "\r", 0, "Business", false},
      {alt(ScanB) + "\r", 1, "BUSINESS", false},
      {"x " + alt(ScanW) + "!\r", 0, "x Word Processing!", false},
      {alt(ScanB) + "\b\b\r", 0, "Busine", false},
      {alt(ScanA) + "\r", 0, std::nullopt, true},
      {alt(ScanZ) + "ab\r", 0, "ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    host.keys.type(c.keys);
    host.screen.controlbytes.clear();
    EXPECT_EQ(getname(con, 40, c.upcase), c.answer);
    EXPECT_EQ(host.screen.controlbytes.find('\a') != std::string::npos, c.beeps);
  }
}

TEST_F(ConfigTest, AltLetterInsertionStopsAtTheRoomLeft) {
  setcategorydefaults(cfg);
  host.keys.script = "abc" + alt(ScanW) + "\r";
  // With 8 as the length getname takes 7 characters: the three typed ones leave room for four of
  // "Word Processing".
  EXPECT_EQ(getname(con, 8, 0), "abcWord");
}

TEST_F(ConfigTest, EmptyTableBeepsForEveryAltLetter) {
  // DLRJOIN keeps its table empty: no setcategorydefaults.
  for (uint8_t scan : {ScanA, ScanB, ScanW, ScanZ}) {
    SCOPED_TRACE(scan);
    host.keys.type(alt(scan) + "\r");
    host.screen.controlbytes.clear();
    // Nothing was inserted, so the line is still empty at Enter.
    EXPECT_EQ(getname(con, 40, 0), std::nullopt);
    EXPECT_NE(host.screen.controlbytes.find('\a'), std::string::npos);
  }
}

}  // namespace
}  // namespace dlr
