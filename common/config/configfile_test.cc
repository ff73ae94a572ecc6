#include "common/config/configfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/support/hosttest.h"

namespace dlr {
namespace {

/// The stored values of a configuration file, in file order. The test
/// builds files from them by the layout table, independently of putconf.
struct Fields {
  char drives[2] = {'A', 'A'};
  std::array<std::string, 26> categories{"",  "Business", "", "", "", "", "Games", "", "", "", "", "", "", "",
                                         "", "",         "", "", "", "", "Utilities", "", "Word Processing"};
  std::string switches = "NNNYNYNNYNNYYYYYYYYY";
  // maxFiles maxDisks maxSubdirs printerWidth linesPerPage dateStyle
  // leftMargin videoSegment screenMode screenRows screenColumns
  std::array<uint16_t, 11> words{3000, 300, 600, 80, 60, 0, 0, 0xB800, 0, 25, 80};
  // colourStyle[0..3] colourFore[0..3] colourBack[0..3]
  std::array<uint16_t, 12> colours{0, 1, 0, 0, 7, 7, 0, 0, 0, 0, 7, 0};
  std::vector<std::pair<std::string, std::string>> exceptions{{"COMMAND", "COM"}};

  bool operator==(const Fields&) const = default;
};

std::string word(uint16_t w) { return {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

std::string layout(const Fields& f) {
  std::string s = "DLRconfig\n";
  s += f.drives[0];
  s += f.drives[1];
  for (const std::string& c : f.categories) s += c + "\n";
  s += f.switches;
  s += std::string(10, 'N');
  for (uint16_t w : f.words) s += word(w);
  s += std::string(20, '\0');
  for (uint16_t w : f.colours) s += word(w);
  for (const auto& [name, ext] : f.exceptions) s += name + "\n" + ext + "\n";
  return s + "\n\n";
}

/// What a Config and its Console hold of the file's fields.
Fields fieldsof(const Config& cfg, const Console& con) {
  Fields f;
  f.drives[0] = cfg.driveRoot[0][0];
  f.drives[1] = cfg.driveRoot[1][0];
  f.categories = cfg.categories;
  f.switches.clear();
  for (int v : {int{con.snowCheck}, int{cfg.rawMode}, int{cfg.expertMode}, int{cfg.makeBakFiles},
                int{cfg.extractArc}, int{cfg.ibmPfLayout}, int{cfg.colourWanted}, int{cfg.truncateLines},
                int{cfg.oneLine}, int{cfg.pauseAtPageEnd}, int{cfg.printDupFlag}, int{cfg.printSize},
                int{cfg.printDate}, int{cfg.printTime}, int{cfg.printSeconds}, int{cfg.printVolume},
                int{cfg.printSubdir}, int{cfg.printArcName}, int{cfg.printComment}, int{cfg.printCategory}})
    f.switches += v ? 'Y' : 'N';
  f.words = {cfg.maxFiles,
             cfg.maxDisks,
             cfg.maxSubdirs,
             static_cast<uint16_t>(cfg.printerWidth),
             static_cast<uint16_t>(cfg.linesPerPage),
             static_cast<uint16_t>(cfg.dateStyle),
             static_cast<uint16_t>(cfg.leftMargin),
             con.videoSegment,
             con.screenMode,
             con.configRows,
             con.screenColumns};
  for (size_t i = 0; i < 4; ++i) {
    f.colours[i] = static_cast<uint16_t>(cfg.colourStyle[i]);
    f.colours[4 + i] = static_cast<uint16_t>(cfg.colourFore[i]);
    f.colours[8 + i] = static_cast<uint16_t>(cfg.colourBack[i]);
  }
  f.exceptions.clear();
  for (const SpecEntry& e : cfg.exceptions) f.exceptions.emplace_back(e.name, e.ext);
  EXPECT_EQ(cfg.driveSpec[0], std::string(1, f.drives[0]) + ":\\*.*");
  EXPECT_EQ(cfg.driveSpec[1], std::string(1, f.drives[1]) + ":\\*.*");
  return f;
}

/// A file whose every field differs from the defaults.
Fields foreign() {
  Fields f;
  f.drives[0] = 'B';
  f.drives[1] = 'C';
  for (size_t i = 0; i < f.categories.size(); ++i) f.categories[i] = std::string(1, static_cast<char>('a' + i)) + "ntique";
  f.switches = "YYYNYNYYNYYNNNNNNNNN";
  // Words and colours all distinct, so that no two can change places unseen.
  f.words = {2000, 16379, 7, 132, 66, 2, 5, 0xB000, 1, 43, 100};
  f.colours = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  f.exceptions = {{"*", "BAK"}, {"TEMP????", ""}};
  return f;
}

/// One program's Config and Console after the start-up defaults.
struct Program : FakeConsole<> {
  Program() {
    setcategorydefaults(cfg);
    setconfigdefaults(con, cfg, std::nullopt);
  }
};

struct ConfigFileTest : HostConsoleTest<> {
  TempDir dir;
  std::string name = dir.path("DISKLORE.CNF");
  DriveCheck check = DriveCheck{};

  void SetUp() override {
    setcategorydefaults(cfg);
    setconfigdefaults(con, cfg, std::nullopt);
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
  }
  bool shown(std::string_view text) const { return host.screen.textbytes.find(text) != std::string::npos; }
  int beeps() const {
    return static_cast<int>(std::count(host.screen.controlbytes.begin(), host.screen.controlbytes.end(), '\a'));
  }
};

TEST_F(ConfigFileTest, DefaultConfigWritesTheLayoutIn185Bytes) {
  putconf(con, cfg, check, name);
  std::optional<std::string> file = dir.read("DISKLORE.CNF");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 185u);
  EXPECT_EQ(*file, layout(Fields{}));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"DISKLORE.CNF"});
  EXPECT_EQ(host.screen.textbytes, "");

  EXPECT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(host.screen.textbytes, "Configuration initialized from file " + name);
}

TEST_F(ConfigFileTest, WrittenFilesFollowTheLayoutAndReadBackTheSame) {
  struct Case {
    const char* what;
    std::function<void(Config&, Console&)> change;
    std::function<void(Fields&)> expect;
  } cases[] = {
      {"defaults", [](Config&, Console&) {}, [](Fields&) {}},
      {"every switch flipped",
       [](Config& c, Console& k) {
         k.snowCheck = 1;
         for (int16_t* s : {&c.rawMode, &c.expertMode, &c.makeBakFiles, &c.extractArc, &c.ibmPfLayout,
                            &c.colourWanted, &c.truncateLines, &c.oneLine, &c.pauseAtPageEnd, &c.printDupFlag,
                            &c.printSize, &c.printDate, &c.printTime, &c.printSeconds, &c.printVolume,
                            &c.printSubdir, &c.printArcName, &c.printComment, &c.printCategory})
           *s = static_cast<int16_t>(!*s);
       },
       [](Fields& f) { f.switches = "YYYNYNYYNYYNNNNNNNNN"; }},
      {"categories of 0 and 22 characters",
       [](Config& c, Console&) {
         c.categories[0] = "ABCDEFGHIJKLMNOPQRSTUV";
         c.categories[1] = "";
         c.categories[25] = "Spaces  and  22 chars.";
       },
       [](Fields& f) {
         f.categories[0] = "ABCDEFGHIJKLMNOPQRSTUV";
         f.categories[1] = "";
         f.categories[25] = "Spaces  and  22 chars.";
       }},
      {"several exceptions",
       [](Config& c, Console&) { c.exceptions = {{"*", "BAK"}, {"TEMP????", ""}, {"", "TMP"}, {"12345678", "ABC"}}; },
       [](Fields& f) { f.exceptions = {{"*", "BAK"}, {"TEMP????", ""}, {"", "TMP"}, {"12345678", "ABC"}}; }},
      // "." at a Filespec prompt gives an entry with neither name nor
      // extension; written, its two empty lines would end the list and the
      // entries after it would be lost at the next read.
      {"an entry with neither name nor extension",
       [](Config& c, Console&) { c.exceptions = {{"*", "BAK"}, {"", ""}, {"TEMP", "TMP"}}; },
       [](Fields& f) { f.exceptions = {{"*", "BAK"}, {"TEMP", "TMP"}}; }},
      {"every word and colour changed",
       [](Config& c, Console& k) {
         c.driveRoot = {"B:\\", "C:\\"};
         c.driveSpec = {"B:\\*.*", "C:\\*.*"};
         c.maxFiles = 16379;
         c.maxDisks = 0;
         c.maxSubdirs = 1;
         c.printerWidth = 132;
         c.linesPerPage = 66;
         c.dateStyle = 3;
         c.leftMargin = 5;
         k.videoSegment = 0xB000;
         k.screenMode = 1;
         k.configRows = 43;
         k.screenColumns = 132;
         c.colourStyle = {3, 2, 1, 1};
         c.colourFore = {1, 2, 3, 4};
         c.colourBack = {5, 6, 5, 5};
       },
       [](Fields& f) {
         f.drives[0] = 'B';
         f.drives[1] = 'C';
         f.words = {16379, 0, 1, 132, 66, 3, 5, 0xB000, 1, 43, 132};
         f.colours = {3, 2, 1, 1, 1, 2, 3, 4, 5, 6, 5, 5};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program w;
    c.change(w.cfg, w.con);
    Fields expected;
    c.expect(expected);

    putconf(w.con, w.cfg, check, name);
    EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(expected));

    // Read into a Config that holds other values in every field.
    Program r;
    dir.write("OTHER.CNF", layout(foreign()));
    ASSERT_EQ(getconf(r.con, r.cfg, check, dir.path("OTHER.CNF")), 0);
    ASSERT_EQ(getconf(r.con, r.cfg, check, name), 0);
    EXPECT_EQ(fieldsof(r.cfg, r.con), expected);
  }
}

TEST_F(ConfigFileTest, ASmallerTerminalSetsTheScreenRowsButTheFileKeepsTheConfiguredOnes) {
  struct Case {
    int rows, columns;  // the terminal's
    uint16_t screenRows;
  } cases[] = {{24, 80, 24}, {50, 132, 43}, {20, 70, 19}, {12, 80, 16}};
  dir.write("DISKLORE.CNF", layout(foreign()));  // 43 rows
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    host.screen.rows = c.rows;
    host.screen.columns = c.columns;
    ASSERT_EQ(getconf(con, cfg, check, name), 0);
    EXPECT_EQ(con.screenRows, c.screenRows);
    EXPECT_EQ(con.configRows, 43);
    putconf(con, cfg, check, name);
    EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(foreign()));
  }
}

TEST_F(ConfigFileTest, ForeignFileReadsIntoEveryField) {
  dir.write("DISKLORE.CNF", layout(foreign()));
  ASSERT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(fieldsof(cfg, con), foreign());
  EXPECT_EQ(cfg.dateOrder, (std::array{DatePart::Year, DatePart::Month, DatePart::Day}));
  EXPECT_EQ(cfg.rawState.deviceInfo & 0x20, 0x20);  // rawMode Y puts the console in raw mode
}

// The command-line programs read the same fields without a console; the
// Console's fields stay as they were.
TEST_F(ConfigFileTest, ReadWithoutAConsoleGivesTheConfigFields) {
  dir.write("DISKLORE.CNF", layout(foreign()));
  Program p;
  ASSERT_EQ(readconfigfile(host.files(), name, p.cfg, UINT64_MAX), ConfigRead::Complete);
  Fields expected = foreign(), got = fieldsof(p.cfg, p.con);
  Fields defaults = fieldsof(Program().cfg, Program().con);
  expected.switches[0] = defaults.switches[0];  // snowCheck is the Console's
  for (size_t i = 7; i < 11; ++i) expected.words[i] = defaults.words[i];
  EXPECT_EQ(got, expected);
  EXPECT_EQ(p.cfg.dateOrder, (std::array{DatePart::Year, DatePart::Month, DatePart::Day}));

  EXPECT_EQ(readconfigfile(host.files(), dir.path("NONE.CNF"), p.cfg, UINT64_MAX), ConfigRead::NotFound);
  dir.write("BAD.CNF", layout(foreign()).substr(0, 100));
  EXPECT_EQ(readconfigfile(host.files(), dir.path("BAD.CNF"), p.cfg, UINT64_MAX), ConfigRead::Damaged);
  EXPECT_EQ(readconfigfile(host.files(), name, p.cfg, 10), ConfigRead::NoMemory);
  EXPECT_TRUE(host.screen.bytes.empty());
}

// DLRSCAN and DLRFIND go on with the defaults when the file cannot be read
// whole: the fields read before the damage are not kept.
TEST_F(ConfigFileTest, DefaultsServeUnlessTheWholeFileIsRead) {
  dir.write("DISKLORE.CNF", layout(foreign()));
  dir.write("BAD.CNF", layout(foreign()).substr(0, 100));
  Config defaults, small, cfg;
  setdefaultlimits(defaults, UINT64_MAX);
  setdefaultlimits(small, 0);
  ASSERT_EQ(readconfigordefaults(host.files(), name, cfg, UINT64_MAX), ConfigRead::Complete);
  EXPECT_EQ(cfg.categories, foreign().categories);
  EXPECT_EQ(cfg.maxFiles, 2000);
  EXPECT_EQ(readconfigordefaults(host.files(), dir.path("BAD.CNF"), cfg, UINT64_MAX), ConfigRead::Damaged);
  EXPECT_EQ(cfg.driveRoot, defaults.driveRoot);
  EXPECT_EQ(cfg.categories, defaults.categories);
  EXPECT_EQ(cfg.maxFiles, defaults.maxFiles);
  EXPECT_EQ(readconfigordefaults(host.files(), dir.path("NONE.CNF"), cfg, 0), ConfigRead::NotFound);
  EXPECT_EQ(cfg.categories, small.categories);
  EXPECT_EQ(cfg.maxFiles, small.maxFiles);
}

// DLRSCAN writes a configuration without a console: the same bytes as
// putconf for the same fields, and a failure leaves the old file.
TEST_F(ConfigFileTest, WriteWithoutAConsoleGivesTheSameFile) {
  dir.write("FOREIGN.CNF", layout(foreign()));
  Program p;
  ASSERT_EQ(getconf(p.con, p.cfg, check, dir.path("FOREIGN.CNF")), 0);
  const ConfigScreen screen{p.con.snowCheck, p.con.videoSegment, p.con.screenMode, p.con.screenRows,
                            p.con.screenColumns};
  EXPECT_EQ(writeconfigfile(host.files(), name, p.cfg, screen), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(foreign()));
  // Without a console the screen fields are those the programs start with.
  Program d;
  EXPECT_EQ(writeconfigfile(host.files(), name, d.cfg, ConfigScreen{}), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(Fields{}));

  host.disk.written = 0;
  host.disk.writelimit = 100;
  EXPECT_EQ(writeconfigfile(host.files(), name, p.cfg, screen), ReplaceStatus::WriteFailed);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(Fields{}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"DISKLORE.CNF", "FOREIGN.CNF"}));
  EXPECT_TRUE(host.screen.bytes.empty());
}

TEST_F(ConfigFileTest, EachSwitchHasItsOwnPlace) {
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    Fields f;
    f.switches = std::string(20, 'N');
    f.switches[i] = 'Y';
    dir.write("DISKLORE.CNF", layout(f));
    ASSERT_EQ(getconf(con, cfg, check, name), 0);
    EXPECT_EQ(fieldsof(cfg, con).switches, f.switches);
    dir.write("DISKLORE.CNF", "");
    putconf(con, cfg, check, name);
    EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(f));
  }
}

TEST_F(ConfigFileTest, DamagedFileFailsKeepingWhatWasRead) {
  // Groups of the file in read order; a failure in one leaves the groups
  // before it read and those after it as they were.
  enum Group { Drives, Categories, Switches, Words, Colours, Exceptions };
  const std::string good = layout(foreign());
  const size_t categoriesAt = 12, switchesAt = good.find("YYYN"), wordsAt = switchesAt + 30,
               reservedWordsAt = wordsAt + 22, coloursAt = reservedWordsAt + 20, exceptionsAt = coloursAt + 24;
  auto with = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
  struct Case {
    const char* what;
    std::string file;
    Group failsIn;
  } cases[] = {
      {"bad magic", with(0, "DLRcanfig"), Drives},
      {"short magic line", "DLRconfig", Drives},
      {"end in the magic line", good.substr(0, 5), Drives},
      {"end before the drives", good.substr(0, 10), Drives},
      {"end after one drive", good.substr(0, 11), Drives},
      {"drive byte 0xFF", with(11, "\xFF"), Drives},
      {"end in the categories", good.substr(0, categoriesAt + 30), Categories},
      {"end before the switches", good.substr(0, switchesAt), Switches},
      {"switch byte 0xFF", with(switchesAt + 5, "\xFF"), Switches},
      {"end in the reserved bytes", good.substr(0, switchesAt + 25), Words},
      {"end inside a word", good.substr(0, wordsAt + 3), Words},
      {"word 0xFFFF", with(wordsAt + 4, "\xFF\xFF"), Words},
      {"reserved word 0xFFFF", with(reservedWordsAt + 6, "\xFF\xFF"), Colours},
      {"end in the reserved words", good.substr(0, reservedWordsAt + 8), Colours},
      {"short colour block", good.substr(0, coloursAt + 22), Colours},
      {"end before the exceptions", good.substr(0, exceptionsAt), Exceptions},
      {"exception list without its end bytes", good.substr(0, good.size() - 2), Exceptions},
      {"end inside an extension line", good.substr(0, good.size() - 3), Exceptions},
  };
  const Fields old = fieldsof(cfg, con), now = foreign();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program r;
    r.con.screenMode = 2;
    r.host.keys.script = "k";
    dir.write("DAMAGED.CNF", c.file);
    const std::string path = dir.path("DAMAGED.CNF");

    EXPECT_EQ(getconf(r.con, r.cfg, check, path), 1);
    EXPECT_EQ(r.con.screenMode, 0);
    const std::string& text = r.host.screen.textbytes;
    EXPECT_NE(text.find("Error reading configuration file " + path), std::string::npos);
    EXPECT_NE(text.find("possibly created by a previous version of DISKLORE? - hit any key"), std::string::npos);
    EXPECT_EQ(std::count(r.host.screen.controlbytes.begin(), r.host.screen.controlbytes.end(), '\a'), 1);
    EXPECT_EQ(r.host.keys.pos, 1u);

    Fields f = fieldsof(r.cfg, r.con);
    auto group = [&](Group g, const Fields& want) {
      switch (g) {
        case Drives: return f.drives[0] == want.drives[0] && f.drives[1] == want.drives[1];
        case Categories: return f.categories == want.categories;
        case Switches: return f.switches == want.switches;
        case Words: return f.words[0] == want.words[0] && f.words[10] == want.words[10];
        case Colours: return f.colours == want.colours;
        case Exceptions: return f.exceptions == want.exceptions;
      }
      return false;
    };
    for (Group g : {Drives, Categories, Switches, Words, Colours, Exceptions}) {
      SCOPED_TRACE(g);
      if (g < c.failsIn) {
        EXPECT_TRUE(group(g, now));
      } else if (g > c.failsIn) {
        EXPECT_TRUE(group(g, old));
      }
    }
  }
}

TEST_F(ConfigFileTest, ExceptionListWithoutEndKeepsTheEntriesRead) {
  Fields f;
  f.exceptions = {{"A", "B"}, {"C", ""}};
  std::string file = layout(f);
  dir.write("DISKLORE.CNF", file.substr(0, file.size() - 1));
  host.keys.script = "k";
  EXPECT_EQ(getconf(con, cfg, check, name), 1);
  ASSERT_EQ(cfg.exceptions.size(), 2u);
  EXPECT_EQ(cfg.exceptions[1].name, "C");
}

TEST_F(ConfigFileTest, OddButReadableLines) {
  Fields f;
  f.categories[0] = "Bit\xC7" "7";  // 0xC7 reads as 'G'
  f.categories[1] = "Games\r";
  f.categories[2] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  std::string file = layout(f);
  file.replace(0, 10, "DLRconfiX\n");  // only eight characters of the magic count
  dir.write("DISKLORE.CNF", file);
  host.keys.script = "k";
  getconf(con, cfg, check, name);
  EXPECT_EQ(cfg.categories[0], "BitG7");
  EXPECT_EQ(cfg.categories[1], "Games\r");
  // A line too long keeps 22 characters, loses the 23rd and its rest becomes
  // the next category: everything after it is read one line late.
  EXPECT_EQ(cfg.categories[2], "ABCDEFGHIJKLMNOPQRSTUV");
  EXPECT_EQ(cfg.categories[3], "XYZ1234");
  EXPECT_EQ(cfg.categories[4], "");
  EXPECT_EQ(cfg.categories[7], "Games");
  for (const std::string& c : cfg.categories) EXPECT_LE(c.size(), 22u);
}

TEST_F(ConfigFileTest, DateStyleFiveIsAcceptedAsZero) {
  Fields f;
  f.words[5] = 5;
  dir.write("DISKLORE.CNF", layout(f));
  cfg.dateStyle = 2;
  EXPECT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(cfg.dateStyle, 0);
  EXPECT_EQ(cfg.dateOrder, (std::array{DatePart::Month, DatePart::Day, DatePart::Year}));
}

TEST_F(ConfigFileTest, OutOfRangeValuesAreBroughtIntoRange) {
  enum { MaxFiles = 0, MaxDisks = 1, MaxSubdirs = 2, Segment = 7, Mode = 8, Rows = 9, Columns = 10 };
  struct Case {
    int word;
    uint16_t stored;
    uint16_t taken;
    uint16_t segment = 0x1234;  // what videoSegment holds after the read
  } cases[] = {
      {MaxFiles, 0, 0},         {MaxFiles, 16379, 16379},   {MaxFiles, 16380, 16379}, {MaxFiles, 0xFFFE, 16379},
      {MaxDisks, 0, 0},         {MaxDisks, 20000, 16379},   {MaxSubdirs, 0, 1},       {MaxSubdirs, 1, 1},
      {MaxSubdirs, 16379, 16379}, {MaxSubdirs, 16380, 16379},
      {Mode, 0, 0},             {Mode, 3, 0},               {Mode, 1, 1, 0xB000},     {Mode, 2, 2, 0xB800},
      {Rows, 0, 25},            {Rows, 1, 1},               {Rows, 50, 50},           {Rows, 51, 25},
      {Columns, 39, 80},        {Columns, 40, 40},          {Columns, 132, 132},      {Columns, 133, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "word " << c.word << " = " << c.stored);
    Program r;
    Fields f;
    f.words[Segment] = 0x1234;
    f.words[static_cast<size_t>(c.word)] = c.stored;
    dir.write("DISKLORE.CNF", layout(f));
    ASSERT_EQ(getconf(r.con, r.cfg, check, name), 0);
    Fields expected = f;
    expected.words[static_cast<size_t>(c.word)] = c.taken;
    expected.words[Segment] = c.segment;
    EXPECT_EQ(fieldsof(r.cfg, r.con).words, expected.words);
  }
}

TEST_F(ConfigFileTest, MissingFileLeavesTheConfigUnchanged) {
  host.keys.script = "k";
  const Fields before = fieldsof(cfg, con);
  con.screenMode = 0;
  EXPECT_EQ(getconf(con, cfg, check, dir.path("NONE.CNF")), 1);
  EXPECT_TRUE(shown("Configuration file " + dir.path("NONE.CNF") + " not found, configuration unchanged - hit any key"));
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(fieldsof(cfg, con), before);
}

TEST_F(ConfigFileTest, CancelledDriveCheckStopsReadAndWrite) {
  int checks = 0;
  DriveCheck refuse{.readycheck = [&](Console&, const std::string& n) {
    EXPECT_EQ(n, name);
    ++checks;
    return 1;
  }};
  dir.write("DISKLORE.CNF", layout(foreign()));
  EXPECT_EQ(getconf(con, cfg, refuse, name), 1);
  EXPECT_EQ(cfg.maxFiles, 3000);
  putconf(con, cfg, refuse, name);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(foreign()));
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(host.screen.textbytes, "");
}

TEST_F(ConfigFileTest, NoMemoryForAnExceptionEntry) {
  dir.write("DISKLORE.CNF", layout(Fields{}));
  host.memory = 0;
  host.keys.script = "k";
  con.screenMode = 0;
  EXPECT_EQ(getconf(con, cfg, check, name), 1);
  EXPECT_TRUE(shown("Out of memory in getconf - hit any key"));
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(cfg.exceptions.empty());
  EXPECT_FALSE(shown("Error reading"));
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string old = layout(foreign());
  struct Case {
    const char* what;
    size_t writelimit;
    bool failrename;
  } cases[] = {
      {"disk full at the start", 0, false},
      {"disk full part way", 100, false},
      {"disk full at the last byte", 184, false},
      {"rename refused", SIZE_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("DISKLORE.CNF", old);
    host.disk.written = 0;
    host.disk.writelimit = c.writelimit;
    host.disk.failrename = c.failrename;
    host.keys.type("k");
    host.screen.textbytes.clear();
    putconf(con, cfg, check, name);
    EXPECT_TRUE(shown("Error writing configuration file - hit any key"));
    EXPECT_EQ(dir.read("DISKLORE.CNF"), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DISKLORE.CNF"});
  }
}

TEST_F(ConfigFileTest, WriteReplacesAnExistingFileWithoutAsking) {
  dir.write("DISKLORE.CNF", "something else entirely");
  chmod(name.c_str(), 0600);
  putconf(con, cfg, check, name);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), layout(Fields{}));
  EXPECT_EQ(host.screen.textbytes, "");
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A name that is a link: the file it names gets the new bytes.
  std::filesystem::create_directory(dir.path("real"));
  dir.write("real/MINE.CNF", "old");
  std::filesystem::create_symlink("real/MINE.CNF", dir.path("LINK.CNF"));
  putconf(con, cfg, check, dir.path("LINK.CNF"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("LINK.CNF")));
  EXPECT_EQ(dir.read("real/MINE.CNF"), layout(Fields{}));
}

TEST_F(ConfigFileTest, WriteRefusals) {
  host.keys.script = "k";
  putconf(con, cfg, check, dir.path("MY FILE.CNF"));
  EXPECT_TRUE(shown("You don't really want a blank in the middle"));
  EXPECT_EQ(beeps(), 0);

  host.keys.script += "k";
  const std::string nowhere = dir.path("NODIR/X.CNF");
  putconf(con, cfg, check, nowhere);
  EXPECT_TRUE(shown("Unable to open " + nowhere + ", configuration info not saved - hit any key"));
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(dir.names().empty());

  // A file the user may not write (even root: its write bits are clear).
  host.keys.script += "k";
  dir.write("DISKLORE.CNF", "kept");
  chmod(name.c_str(), 0444);
  putconf(con, cfg, check, name);
  EXPECT_TRUE(shown("Unable to open " + name + ", configuration info not saved - hit any key"));
  EXPECT_EQ(dir.read("DISKLORE.CNF"), "kept");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"DISKLORE.CNF"});
}

TEST_F(ConfigFileTest, ConfigNameIsCompletedFromTheCurrentOne) {
  struct Case {
    std::string keys;
    std::string name;
    bool aborted;
  } cases[] = {
      {"b:new\r", "B:\\CFG\\NEW.CNF", false},
      {"other.set\r", "C:\\CFG\\OTHER.SET", false},
      {"\r", "C:\\CFG\\DISKLORE.CNF", false},
      {"abc\x1b", "C:\\CFG\\DISKLORE.CNF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    cfg.configFileName = "C:\\CFG\\DISKLORE.CNF";
    host.keys.type(c.keys);
    host.screen.textbytes.clear();
    askconfname(con, cfg);
    EXPECT_TRUE(shown("Enter configuration file name (default is C:\\CFG\\DISKLORE.CNF):"));
    EXPECT_EQ(cfg.configFileName, c.name);
    EXPECT_EQ(con.commandAborted, c.aborted);
  }
}

}  // namespace
}  // namespace dlr
