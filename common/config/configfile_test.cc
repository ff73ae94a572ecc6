/*
 * Checks the configuration file's bytes and the reading of them against values written out by
 * hand. Fields says what a file means and FileParts gives its bytes; fieldsof turns a Config and a
 * Console back into Fields, so a test can compare a whole state at once. The tests alter a few
 * parts, write or read through the functions of configfile.h, then look at the files, the screen
 * text, the beeps and the keys of a fake host. Program supplies a fresh Config and Console on the
 * same files, so a read cannot pass just because the writer's values are still there. Fields{} and
 * FileParts{} both describe the defaults and must be changed together.
 */
#include "common/config/configfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/platform/replace.h"
#include "tests/support/hosttest.h"

namespace dlr {
namespace {

/// The stored values of a configuration file, in file order: what the
/// Config and the Console hold after a read (fieldsof).
struct Fields {
  char drives[2] = {'A', 'A'};
  // Places follow the letters: Business is 1 for B, Games 6, Utilities 20, Word Processing 22. The
  // three places after the last text are left empty.
  std::array<std::string, 26> categories{
      "", "Business", "", "", "",          "", "Games",          "", "", "", "", "", "", "", "", "",
      "", "",         "", "", "Utilities", "", "Word Processing"};
  std::string switches = "NNNYNYNNYNNYYYYYYYYY";
  // maxFiles maxDisks maxSubdirs printerWidth linesPerPage dateStyle
  // leftMargin videoSegment screenMode screenRows screenColumns
  std::array<uint16_t, 11> words{3000, 300, 600, 80, 60, 0, 0, 0xB800, 0, 25, 80};
  // colourStyle[0..3] colourFore[0..3] colourBack[0..3]
  std::array<uint16_t, 12> colours{0, 1, 0, 0, 7, 7, 0, 0, 0, 0, 7, 0};
  std::vector<std::pair<std::string, std::string>> exceptions{{"COMMAND", "COM"}};

  // Compares member by member, so one EXPECT_EQ covers every stored value.
  bool operator==(const Fields&) const = default;
};

/// Bytes written as hexadecimal pairs: "B8 0B" is 0xB8 0x0B.
std::string hex(std::string_view pairs) {
  std::string out;
  // Steps over two digits and a blank. The last pair has no blank, which the condition allows: in
  // "B8 0B" i takes 0 and 3.
  for (size_t i = 0; i + 1 < pairs.size(); i += 3)
    out += static_cast<char>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16));
  return out;
}

/// A configuration file written out by hand, part by part in file order;
/// as it stands, the 185 bytes of the programs' defaults (Fields{}).
struct FileParts {
  std::string magic = "DLRconfig\n";
  std::string drives = "AA";
  // A to Z.
  std::string categories =
      "\nBusiness\n\n\n\n\nGames\n\n\n\n\n\n\n\n\n\n\n\n\n\nUtilities\n\nWord Processing\n\n\n\n";
  std::string switches = "NNNYNYNNYNNYYYYYYYYY";
  std::string reserved = "NNNNNNNNNN";
  // maxFiles 3000, maxDisks 300, maxSubdirs 600, printerWidth 80,
  // linesPerPage 60, dateStyle 0, leftMargin 0, videoSegment 0xB800,
  // screenMode 0, screenRows 25, screenColumns 80.
  std::string words = hex("B8 0B 2C 01 58 02 50 00 3C 00 00 00 00 00 00 B8 00 00 19 00 50 00");
  // Built by count, since a string made from a literal would end at its first zero byte.
  std::string reservedWords = std::string(20, '\0');
  // colourStyle 0 1 0 0, colourFore 7 7 0 0, colourBack 0 0 7 0.
  std::string colours =
      hex("00 00 01 00 00 00 00 00 07 00 07 00 00 00 00 00 00 00 00 00 07 00 00 00");
  std::string exceptions =
      "COMMAND\nCOM\n"
      "\n\n";

  std::string file() const {
    return magic + drives + categories + switches + reserved + words + reservedWords + colours +
           exceptions;
  }
  /// Word k (from 0, maxFiles) set to v.
  FileParts& word(size_t k, uint16_t v) {
    // Low byte first: word(5, 5) puts 05 00 at bytes 10 and 11, which is dateStyle. Returning the
    // object lets calls be chained.
    words[2 * k] = static_cast<char>(v & 0xFF);
    words[2 * k + 1] = static_cast<char>(v >> 8);
    return *this;
  }
};

/// The file of foreign(): every field other than the defaults.
FileParts foreignfile() {
  // Must agree with foreign(), which gives the same file as values. The values are ones a read
  // leaves alone: 16379 is the highest limit accepted, and segment 0xB000 goes with mode 1, which
  // would otherwise replace it.
  FileParts p;
  p.drives = "BC";
  p.categories =
      "antique\nbntique\ncntique\ndntique\nentique\nfntique\ngntique\nhntique\nintique\njntique\nkn"
      "tique\n"
      "lntique\nmntique\nnntique\nontique\npntique\nqntique\nrntique\nsntique\ntntique\nuntique\nvn"
      "tique\n"
      "wntique\nxntique\nyntique\nzntique\n";
  p.switches = "YYYNYNYYNYYNNNNNNNNN";
  // 2000 16379 7 132 66 2 5 0xB000 1 43 100
  p.words = hex("D0 07 FB 3F 07 00 84 00 42 00 02 00 05 00 00 B0 01 00 2B 00 64 00");
  // 10 to 21
  p.colours = hex("0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 10 00 11 00 12 00 13 00 14 00 15 00");
  p.exceptions =
      "*\nBAK\nTEMP????\n\n"
      "\n\n";
  return p;
}

/// What a Config and its Console hold of the file's fields.
Fields fieldsof(const Config& cfg, const Console& con) {
  Fields f;
  // Takes the first character of each root, so neither root may be empty.
  f.drives[0] = cfg.driveRoot[0][0];
  f.drives[1] = cfg.driveRoot[1][0];
  f.categories = cfg.categories;
  // f starts with the default values, so the members that are appended to must be emptied first,
  // here and for the exceptions.
  f.switches.clear();
  // The file order is spelled out again here instead of being taken from the code under test, so a
  // swap in either place shows up.
  for (int v : {int{con.snowCheck},      int{cfg.rawMode},       int{cfg.expertMode},
                int{cfg.makeBakFiles},   int{cfg.extractArc},    int{cfg.ibmPfLayout},
                int{cfg.colourWanted},   int{cfg.truncateLines}, int{cfg.oneLine},
                int{cfg.pauseAtPageEnd}, int{cfg.printDupFlag},  int{cfg.printSize},
                int{cfg.printDate},      int{cfg.printTime},     int{cfg.printSeconds},
                int{cfg.printVolume},    int{cfg.printSubdir},   int{cfg.printArcName},
                int{cfg.printComment},   int{cfg.printCategory}})
    f.switches += v ? 'Y' : 'N';
  // Takes configRows and not screenRows: the file holds the configured number, whatever the
  // terminal can show.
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
  // The specs have no place in Fields, so they are checked on each call: the letter follows the
  // root, and the rest of the spec must survive a read.
  EXPECT_EQ(cfg.driveSpec[0], std::string(1, f.drives[0]) + ":\\*.*");
  EXPECT_EQ(cfg.driveSpec[1], std::string(1, f.drives[1]) + ":\\*.*");
  return f;
}

/// A file whose every field differs from the defaults.
Fields foreign() {
  Fields f;
  f.drives[0] = 'B';
  f.drives[1] = 'C';
  // Gives "antique", "bntique" and so on to "zntique": each letter has its own text, so a list
  // shifted by one line cannot pass.
  for (size_t i = 0; i < f.categories.size(); ++i)
    f.categories[i] = std::string(1, static_cast<char>('a' + i)) + "ntique";
  f.switches = "YYYNYNYYNYYNNNNNNNNN";
  // Words and colours all distinct, so that no two can change places unseen.
  f.words = {2000, 16379, 7, 132, 66, 2, 5, 0xB000, 1, 43, 100};
  f.colours = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  f.exceptions = {{"*", "BAK"}, {"TEMP????", ""}};
  return f;
}

/// A fake host of its own whose files are another host's: a second program
/// on the same disk.
struct BesideHost : FakeHost {
  Files& files() override { return *shared; }
  // Not owned, and null until Program sets it; the files must outlive this host.
  Files* shared = nullptr;
};

/// One program's Config and Console after the start-up defaults, on the
/// files given.
struct Program : FakeConsole<Config, BesideHost> {
  explicit Program(Files& files) {
    // Set before the defaults are applied, so that files() refers to a real object from then on.
    host.shared = &files;
    setcategorydefaults(cfg);
    setconfigdefaults(con, cfg, std::nullopt);
  }
};

/// The fixture on a host of type H: the MemoryHost, or FakeHost for the
/// tests of modes and links, which need the real disk.
template <class H>
struct ConfigFileOn : HostConsoleTest<Config, H> {
  // Has to stand before name, which is built from it: members are initialised in the order they
  // are declared. The base depends on H, hence the this->.
  TestFolder<H> dir = testfolder(this->host, "/test");
  std::string name = dir.path("DISKLORE.CNF");
  DriveCheck check = DriveCheck{};

  // Puts the defaults in place and then drops the screen output so far, so a test can expect an
  // empty screen.
  void SetUp() override {
    setcategorydefaults(this->cfg);
    setconfigdefaults(this->con, this->cfg, std::nullopt);
    this->host.screen.bytes.clear();
    this->host.screen.textbytes.clear();
  }
  bool shown(std::string_view text) const {
    return this->host.screen.textbytes.find(text) != std::string::npos;
  }
  // A running count of BEL bytes, not cleared between steps: WriteRefusals expects 0 after its
  // first refusal and 1 after its second.
  int beeps() const {
    const std::string& controls = this->host.screen.controlbytes;
    return static_cast<int>(std::count(controls.begin(), controls.end(), '\a'));
  }
};

using ConfigFileTest = ConfigFileOn<MemoryHost>;
using ConfigFileDiskTest = ConfigFileOn<FakeHost>;  // modes and links: the real disk

TEST_F(ConfigFileTest, DefaultConfigWritesTheLayoutIn185Bytes) {
  putconf(con, cfg, check, name);
  std::optional<std::string> file = dir.read("DISKLORE.CNF");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 185u);
  EXPECT_EQ(*file, FileParts().file());
  // The folder holds the result alone: no temporary file stays behind.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"DISKLORE.CNF"});
  // A save that succeeds prints nothing, whereas the read below reports the file it used.
  EXPECT_EQ(host.screen.textbytes, "");

  EXPECT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(host.screen.textbytes, "Configuration initialized from file " + name);
}

TEST_F(ConfigFileTest, WrittenFilesFollowTheLayoutAndReadBackTheSame) {
  // change prepares the writer; expect and bytes state the same outcome once as values and once as
  // file bytes. Both begin from the defaults, so a case names its differences alone.
  struct Case {
    const char* what;
    std::function<void(Config&, Console&)> change;
    std::function<void(Fields&)> expect;
    std::function<void(FileParts&)> bytes;
  } cases[] = {
      {"defaults", [](Config&, Console&) {}, [](Fields&) {}, [](FileParts&) {}},
      {"every switch flipped",
       [](Config& c, Console& k) {
         // The Console's switch is set apart from the Config's; it is 0 by default, so 1 flips it.
         k.snowCheck = 1;
         for (int16_t* s :
              {&c.rawMode, &c.expertMode, &c.makeBakFiles, &c.extractArc, &c.ibmPfLayout,
               &c.colourWanted, &c.truncateLines, &c.oneLine, &c.pauseAtPageEnd, &c.printDupFlag,
               &c.printSize, &c.printDate, &c.printTime, &c.printSeconds, &c.printVolume,
               &c.printSubdir, &c.printArcName, &c.printComment, &c.printCategory})
           *s = static_cast<int16_t>(!*s);
       },
       [](Fields& f) { f.switches = "YYYNYNYYNYYNNNNNNNNN"; },
       [](FileParts& p) { p.switches = "YYYNYNYYNYYNNNNNNNNN"; }},
      {"categories of 0 and 22 characters",
       [](Config& c, Console&) {
         // 22 characters is the longest text a category line keeps. It is tried in the first and
         // the last place, once with runs of blanks that must come back unchanged.
         c.categories[0] = "ABCDEFGHIJKLMNOPQRSTUV";
         c.categories[1] = "";
         c.categories[25] = "Spaces  and  22 chars.";
       },
       [](Fields& f) {
         f.categories[0] = "ABCDEFGHIJKLMNOPQRSTUV";
         f.categories[1] = "";
         f.categories[25] = "Spaces  and  22 chars.";
       },
       [](FileParts& p) {
         p.categories =
             "ABCDEFGHIJKLMNOPQRSTUV\n\n\n\n\n\nGames\n\n\n\n\n\n\n\n\n\n\n\n\n\nUtilities\n\n"
             "Word Processing\n\n\nSpaces  and  22 chars.\n";
       }},
      {"several exceptions",
       [](Config& c, Console&) {
         // Covers an empty extension, an empty name, and both parts at full length. The entry with
         // an empty name starts with an empty line, which must not be taken for the end of the
         // list.
         c.exceptions = {{"*", "BAK"}, {"TEMP????", ""}, {"", "TMP"}, {"12345678", "ABC"}};
       },
       [](Fields& f) {
         f.exceptions = {{"*", "BAK"}, {"TEMP????", ""}, {"", "TMP"}, {"12345678", "ABC"}};
       },
       [](FileParts& p) {
         p.exceptions =
             "*\nBAK\nTEMP????\n\n\nTMP\n12345678\nABC\n"
             "\n\n";
       }},
      // "." at a Filespec prompt gives an entry with neither name nor
      // extension; written, its two empty lines would end the list and the
      // entries after it would be lost at the next read.
      {"an entry with neither name nor extension",
       [](Config& c, Console&) {
         c.exceptions = {{"*", "BAK"}, {"", ""}, {"TEMP", "TMP"}};
       },
       [](Fields& f) {
         f.exceptions = {{"*", "BAK"}, {"TEMP", "TMP"}};
       },
       [](FileParts& p) {
         p.exceptions =
             "*\nBAK\nTEMP\nTMP\n"
             "\n\n";
       }},
      {"every word and colour changed",
       [](Config& c, Console& k) {
         c.driveRoot = {"B:\\", "C:\\"};
         c.driveSpec = {"B:\\*.*", "C:\\*.*"};
         // The values sit on the edges of what a read accepts, so they must come back unchanged:
         // 16379 is the highest limit, 0 the lowest for disks, 1 the lowest for subdirectories.
         c.maxFiles = 16379;
         c.maxDisks = 0;
         c.maxSubdirs = 1;
         c.printerWidth = 132;
         c.linesPerPage = 66;
         c.dateStyle = 3;
         c.leftMargin = 5;
         // Has to fit the mode below: reading mode 1 sets the segment to 0xB000, so another value
         // here would not come back.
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
       },
       [](FileParts& p) {
         p.drives = "BC";
         p.words = hex("FB 3F 00 00 01 00 84 00 42 00 03 00 05 00 00 B0 01 00 2B 00 84 00");
         p.colours = hex("03 00 02 00 01 00 01 00 01 00 02 00 03 00 04 00 05 00 06 00 05 00 05 00");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a writer of its own, so its changes do not reach the next case.
    Program w{host.files()};
    c.change(w.cfg, w.con);
    Fields expected;
    c.expect(expected);
    FileParts bytes;
    c.bytes(bytes);

    putconf(w.con, w.cfg, check, name);
    EXPECT_EQ(dir.read("DISKLORE.CNF"), bytes.file());

    // Read into a Config that holds other values in every field.
    Program r{host.files()};
    // Comes first, so that a field missed by the second read would still hold a foreign value and
    // fail the comparison.
    dir.write("OTHER.CNF", foreignfile().file());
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
  dir.write("DISKLORE.CNF", foreignfile().file());  // 43 rows
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    host.screen.rows = c.rows;
    host.screen.columns = c.columns;
    ASSERT_EQ(getconf(con, cfg, check, name), 0);
    // The rows in use follow the terminal: 24 rows give 24, and 50 rows give no more than the 43
    // configured.
    EXPECT_EQ(con.screenRows, c.screenRows);
    EXPECT_EQ(con.configRows, 43);
    putconf(con, cfg, check, name);
    // Had putconf saved the rows in use, the first case would put 24 where the file has 43.
    EXPECT_EQ(dir.read("DISKLORE.CNF"), foreignfile().file());
  }
}

TEST_F(ConfigFileTest, ForeignFileReadsIntoEveryField) {
  dir.write("DISKLORE.CNF", foreignfile().file());
  ASSERT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(fieldsof(cfg, con), foreign());
  // The order is not stored in the file; it has to be derived from dateStyle 2 during the read.
  EXPECT_EQ(cfg.dateOrder, (std::array{DatePart::Year, DatePart::Month, DatePart::Day}));
  EXPECT_EQ(cfg.rawState.deviceInfo & 0x20, 0x20);  // rawMode Y puts the console in raw mode
}

// The command-line programs read the same fields without a console; the
// Console's fields stay as they were.
TEST_F(ConfigFileTest, ReadWithoutAConsoleGivesTheConfigFields) {
  dir.write("DISKLORE.CNF", foreignfile().file());
  Program p{host.files()};
  ASSERT_EQ(readconfigfile(host.files(), name, p.cfg, UINT64_MAX), ConfigRead::Complete);
  Fields expected = foreign(), got = fieldsof(p.cfg, p.con);
  // Two temporary Programs supply untouched defaults; both live until the whole expression has
  // been evaluated.
  Fields defaults = fieldsof(Program(host.files()).cfg, Program(host.files()).con);
  expected.switches[0] = defaults.switches[0];  // snowCheck is the Console's
  // Words 7 to 10 are videoSegment, screenMode, screenRows and screenColumns. The read had no
  // Console to put them in, so p.con still has its defaults.
  for (size_t i = 7; i < 11; ++i) expected.words[i] = defaults.words[i];
  EXPECT_EQ(got, expected);
  EXPECT_EQ(p.cfg.dateOrder, (std::array{DatePart::Year, DatePart::Month, DatePart::Day}));

  EXPECT_EQ(readconfigfile(host.files(), dir.path("NONE.CNF"), p.cfg, UINT64_MAX),
            ConfigRead::NotFound);
  // The first 100 bytes are the 12 before the categories and 11 category lines of 8 bytes, so the
  // read stops at the twelfth category.
  dir.write("BAD.CNF", foreignfile().file().substr(0, 100));
  EXPECT_EQ(readconfigfile(host.files(), dir.path("BAD.CNF"), p.cfg, UINT64_MAX),
            ConfigRead::Damaged);
  // 10 is less than the 13 bytes charged for the texts of one entry, so the first exception is
  // refused.
  EXPECT_EQ(readconfigfile(host.files(), name, p.cfg, 10), ConfigRead::NoMemory);
  EXPECT_TRUE(host.screen.bytes.empty());
}

// DLRSCAN and DLRFIND go on with the defaults when the file cannot be read
// whole: the fields read before the damage are not kept.
TEST_F(ConfigFileTest, DefaultsServeUnlessTheWholeFileIsRead) {
  dir.write("DISKLORE.CNF", foreignfile().file());
  dir.write("BAD.CNF", foreignfile().file().substr(0, 100));
  // cfg serves all three reads in turn, so the foreign values of the first must be gone after the
  // second.
  Config defaults, small, cfg;
  setdefaultlimits(defaults, UINT64_MAX);
  // The limits depend on the memory given, so the last read, which passes 0, is compared with a
  // Config made for 0.
  setdefaultlimits(small, 0);
  ASSERT_EQ(readconfigordefaults(host.files(), name, cfg, UINT64_MAX), ConfigRead::Complete);
  EXPECT_EQ(cfg.categories, foreign().categories);
  EXPECT_EQ(cfg.maxFiles, 2000);
  EXPECT_EQ(readconfigordefaults(host.files(), dir.path("BAD.CNF"), cfg, UINT64_MAX),
            ConfigRead::Damaged);
  // The damaged file did hold drives B and C and eleven categories, so values kept from it would
  // show here.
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
  dir.write("FOREIGN.CNF", foreignfile().file());
  Program p{host.files()};
  ASSERT_EQ(getconf(p.con, p.cfg, check, dir.path("FOREIGN.CNF")), 0);
  const ConfigScreen screen{p.con.snowCheck, p.con.videoSegment, p.con.screenMode, p.con.screenRows,
                            p.con.screenColumns};
  EXPECT_EQ(writeconfigfile(host.files(), name, p.cfg, screen), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), foreignfile().file());
  // Without a console the screen fields are those the programs start with.
  Program d{host.files()};
  EXPECT_EQ(writeconfigfile(host.files(), name, d.cfg, ConfigScreen{}), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), FileParts().file());

  // The count starts again from here and the disk is full after 100 bytes; the foreign file has
  // 334, so the write breaks off part way.
  host.memfiles.written = 0;
  host.memfiles.writelimit = 100;
  EXPECT_EQ(writeconfigfile(host.files(), name, p.cfg, screen), ReplaceStatus::WriteFailed);
  // The refused write held the foreign values, so finding the default bytes shows that the old
  // file is still there.
  EXPECT_EQ(dir.read("DISKLORE.CNF"), FileParts().file());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"DISKLORE.CNF", "FOREIGN.CNF"}));
  EXPECT_TRUE(host.screen.bytes.empty());
}

TEST_F(ConfigFileTest, EachSwitchHasItsOwnPlace) {
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    FileParts p;
    p.switches = std::string(20, 'N');
    // One 'Y' among nineteen 'N' bytes: a switch read into the wrong field, or written to the
    // wrong place, moves the letter.
    p.switches[i] = 'Y';
    dir.write("DISKLORE.CNF", p.file());
    ASSERT_EQ(getconf(con, cfg, check, name), 0);
    EXPECT_EQ(fieldsof(cfg, con).switches, p.switches);
    // Empties the file, so that the comparison after putconf cannot be met by the bytes written
    // above.
    dir.write("DISKLORE.CNF", "");
    putconf(con, cfg, check, name);
    EXPECT_EQ(dir.read("DISKLORE.CNF"), p.file());
  }
}

TEST_F(ConfigFileTest, DamagedFileFailsKeepingWhatWasRead) {
  // Groups of the file in read order; a failure in one leaves the groups
  // before it read and those after it as they were.
  enum Group { Drives, Categories, Switches, Words, Colours, Exceptions };
  const std::string good = foreignfile().file();
  // The offsets add up the layout: 12 for magic line and drives, 30 for switches and reserved
  // bytes, 22 for eleven words, 20 for the reserved words, 24 for the colours. The search cannot
  // stop too early, as the categories are in small letters.
  const size_t categoriesAt = 12, switchesAt = good.find("YYYN"), wordsAt = switchesAt + 30,
               reservedWordsAt = wordsAt + 22, coloursAt = reservedWordsAt + 20,
               exceptionsAt = coloursAt + 24;
  // Overwrites in place and keeps the length, so the offsets after the change still hold.
  auto with = [&](size_t at, std::string bytes) {
    return good.substr(0, at) + bytes + good.substr(at + bytes.size());
  };
  // failsIn is the group in which the read stops. Reserved bytes count with the words and reserved
  // words with the colours, because the group before them is complete by then.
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
  // old is the state in which each r starts, now is what a whole read would give.
  const Fields old = fieldsof(cfg, con), now = foreign();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program r{host.files()};
    // Set to 2 so that the 0 expected after the failure has to come from getconf.
    r.con.screenMode = 2;
    r.host.keys.script = "k";
    dir.write("DAMAGED.CNF", c.file);
    const std::string path = dir.path("DAMAGED.CNF");

    EXPECT_EQ(getconf(r.con, r.cfg, check, path), 1);
    EXPECT_EQ(r.con.screenMode, 0);
    const std::string& text = r.host.screen.textbytes;
    EXPECT_NE(text.find("Error reading configuration file " + path), std::string::npos);
    EXPECT_NE(text.find("possibly created by a previous version of DISKLORE? - hit any key"),
              std::string::npos);
    EXPECT_EQ(
        std::count(r.host.screen.controlbytes.begin(), r.host.screen.controlbytes.end(), '\a'), 1);
    // Two messages appear but one key is taken: just the second of them waits.
    EXPECT_EQ(r.host.keys.pos, 1u);

    Fields f = fieldsof(r.cfg, r.con);
    auto group = [&](Group g, const Fields& want) {
      switch (g) {
        case Drives:
          return f.drives[0] == want.drives[0] && f.drives[1] == want.drives[1];
        case Categories:
          return f.categories == want.categories;
        case Switches:
          return f.switches == want.switches;
        case Words:
          // getconf puts screenMode back to 0 after damage, so the words cannot be compared as a
          // whole; the first and the last show whether the group was read.
          return f.words[0] == want.words[0] && f.words[10] == want.words[10];
        case Colours:
          return f.colours == want.colours;
        case Exceptions:
          return f.exceptions == want.exceptions;
      }
      return false;
    };
    for (Group g : {Drives, Categories, Switches, Words, Colours, Exceptions}) {
      SCOPED_TRACE(g);
      // The failing group itself is not checked, as it may be half read: a file that ends after
      // one drive byte leaves the drives as B and A.
      if (g < c.failsIn) {
        EXPECT_TRUE(group(g, now));
      } else if (g > c.failsIn) {
        EXPECT_TRUE(group(g, old));
      }
    }
  }
}

TEST_F(ConfigFileTest, ExceptionListWithoutEndKeepsTheEntriesRead) {
  FileParts p;
  p.exceptions =
      "A\nB\nC\n\n"
      "\n\n";
  std::string file = p.file();
  // Without the last LF the reader gets an empty name line but no extension line, so the read
  // fails after A.B and C have been stored.
  dir.write("DISKLORE.CNF", file.substr(0, file.size() - 1));
  host.keys.script = "k";
  EXPECT_EQ(getconf(con, cfg, check, name), 1);
  ASSERT_EQ(cfg.exceptions.size(), 2u);
  EXPECT_EQ(cfg.exceptions[1].name, "C");
}

TEST_F(ConfigFileTest, OddButReadableLines) {
  // Three odd lines replace the first three categories. The literal is broken after \xC7 because
  // the digit 7 would otherwise be taken into the escape.
  FileParts p;
  // A, B and C; 0xC7 reads as 'G'.
  p.categories.replace(0, std::string_view("\nBusiness\n\n").size(),
                       "Bit\xC7"
                       "7\nGames\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ1234\n");
  p.magic = "DLRconfiX\n";  // only eight characters of the magic count
  dir.write("DISKLORE.CNF", p.file());
  host.keys.script = "k";
  // The result is not checked: the surplus line pushes every later part out of place, and the key
  // is there in case the read ends in a message.
  getconf(con, cfg, check, name);
  EXPECT_EQ(cfg.categories[0], "BitG7");
  // LF alone ends a line, so the CR stays in the text.
  EXPECT_EQ(cfg.categories[1], "Games\r");
  // A line too long keeps 22 characters, loses the 23rd and its rest becomes
  // the next category: everything after it is read one line late.
  EXPECT_EQ(cfg.categories[2], "ABCDEFGHIJKLMNOPQRSTUV");
  EXPECT_EQ(cfg.categories[3], "XYZ1234");
  EXPECT_EQ(cfg.categories[4], "");
  // Games belongs in place 6; here it is one line late.
  EXPECT_EQ(cfg.categories[7], "Games");
  for (const std::string& c : cfg.categories) EXPECT_LE(c.size(), 22u);
}

TEST_F(ConfigFileTest, DateStyleFiveIsAcceptedAsZero) {
  dir.write("DISKLORE.CNF", FileParts().word(5, 5).file());  // dateStyle
  // Starts from 2, so the 0 below cannot be left over from before the read.
  cfg.dateStyle = 2;
  // An unknown style does not count as damage: the read completes.
  EXPECT_EQ(getconf(con, cfg, check, name), 0);
  EXPECT_EQ(cfg.dateStyle, 0);
  EXPECT_EQ(cfg.dateOrder, (std::array{DatePart::Month, DatePart::Day, DatePart::Year}));
}

TEST_F(ConfigFileTest, OutOfRangeValuesAreBroughtIntoRange) {
  // Positions among the eleven words, counted from 0 as FileParts::word takes them.
  enum {
    MaxFiles = 0,
    MaxDisks = 1,
    MaxSubdirs = 2,
    Segment = 7,
    Mode = 8,
    Rows = 9,
    Columns = 10
  };
  // The cases stand on both sides of each bound: 16379 rows pass while 16380 comes down to it, 50
  // rows stay while 51 becomes 25. 0xFFFE is the highest word tried, since 0xFFFF would end the
  // read.
  struct Case {
    int word;
    uint16_t stored;
    uint16_t taken;
    // The stored segment survives unless the mode is 1 or 2, which bring their own; those two
    // cases name it.
    uint16_t segment = 0x1234;  // what videoSegment holds after the read
  } cases[] = {
      {MaxFiles, 0, 0},
      {MaxFiles, 16379, 16379},
      {MaxFiles, 16380, 16379},
      {MaxFiles, 0xFFFE, 16379},
      {MaxDisks, 0, 0},
      {MaxDisks, 20000, 16379},
      {MaxSubdirs, 0, 1},
      {MaxSubdirs, 1, 1},
      {MaxSubdirs, 16379, 16379},
      {MaxSubdirs, 16380, 16379},
      {Mode, 0, 0},
      {Mode, 3, 0},
      {Mode, 1, 1, 0xB000},
      {Mode, 2, 2, 0xB800},
      {Rows, 0, 25},
      {Rows, 1, 1},
      {Rows, 50, 50},
      {Rows, 51, 25},
      {Columns, 39, 80},
      {Columns, 40, 40},
      {Columns, 132, 132},
      {Columns, 133, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "word " << c.word << " = " << c.stored);
    Program r{host.files()};
    // The segment is set first and then the word under test. No case tests the segment itself, so
    // neither call overwrites the other.
    dir.write("DISKLORE.CNF",
              FileParts().word(Segment, 0x1234).word(static_cast<size_t>(c.word), c.stored).file());
    ASSERT_EQ(getconf(r.con, r.cfg, check, name), 0);
    // Starts from the defaults, so the words outside the case are checked for staying as stored.
    Fields expected;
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
  EXPECT_TRUE(shown("Configuration file " + dir.path("NONE.CNF") +
                    " not found, configuration unchanged - hit any key"));
  // This message waits for a key but makes no sound, unlike the one for a damaged file.
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(fieldsof(cfg, con), before);
}

TEST_F(ConfigFileTest, CancelledDriveCheckStopsReadAndWrite) {
  int checks = 0;
  // A result other than 0 refuses the drive, and the caller must then stop before it opens the
  // file.
  DriveCheck refuse{.readycheck = [&](Console&, const std::string& n) {
    EXPECT_EQ(n, name);
    ++checks;
    return 1;
  }};
  dir.write("DISKLORE.CNF", foreignfile().file());
  EXPECT_EQ(getconf(con, cfg, refuse, name), 1);
  // 3000 is the default; the file on the disk holds 2000.
  EXPECT_EQ(cfg.maxFiles, 3000);
  putconf(con, cfg, refuse, name);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), foreignfile().file());
  // One check for the read and one for the write.
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(host.screen.textbytes, "");
}

TEST_F(ConfigFileTest, NoMemoryForAnExceptionEntry) {
  dir.write("DISKLORE.CNF", FileParts().file());
  // Nothing is left for the first exception, COMMAND.COM, so the read stops there with every
  // earlier field already taken.
  host.memory = 0;
  host.keys.script = "k";
  con.screenMode = 0;
  EXPECT_EQ(getconf(con, cfg, check, name), 1);
  EXPECT_TRUE(shown("Out of memory in getconf - hit any key"));
  EXPECT_EQ(beeps(), 1);
  // The default entry is gone as well, because the old list is emptied before the first entry is
  // read.
  EXPECT_TRUE(cfg.exceptions.empty());
  EXPECT_FALSE(shown("Error reading"));
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string old = foreignfile().file();
  // The new file is the default one of 185 bytes, so a limit of 184 fails on its last byte.
  // SIZE_MAX lets the whole write through, leaving the rename to fail.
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
    host.memfiles.written = 0;
    host.memfiles.writelimit = c.writelimit;
    host.memfiles.failrename = c.failrename;
    host.keys.type("k");
    // shown searches everything since the last clearing; without this, the first case's message
    // would satisfy the later ones.
    host.screen.textbytes.clear();
    putconf(con, cfg, check, name);
    EXPECT_TRUE(shown("Error writing configuration file - hit any key"));
    // old is the foreign file and the Config holds the defaults, so even a partial replacement
    // would differ.
    EXPECT_EQ(dir.read("DISKLORE.CNF"), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DISKLORE.CNF"});
  }
}

TEST_F(ConfigFileDiskTest, WriteReplacesAnExistingFileWithoutAsking) {
  dir.write("DISKLORE.CNF", "something else entirely");
  // A mode the new file must take over from the old one.
  chmod(name.c_str(), 0600);
  putconf(con, cfg, check, name);
  EXPECT_EQ(dir.read("DISKLORE.CNF"), FileParts().file());
  EXPECT_EQ(host.screen.textbytes, "");
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  // The mask drops the file type and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A name that is a link: the file it names gets the new bytes.
  std::filesystem::create_directory(dir.path("real"));
  dir.write("real/MINE.CNF", "old");
  // A relative target counts from the folder of the link, so it leads to real/MINE.CNF inside the
  // test folder.
  std::filesystem::create_symlink("real/MINE.CNF", dir.path("LINK.CNF"));
  putconf(con, cfg, check, dir.path("LINK.CNF"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("LINK.CNF")));
  EXPECT_EQ(dir.read("real/MINE.CNF"), FileParts().file());
}

TEST_F(ConfigFileDiskTest, WriteRefusals) {
  host.keys.script = "k";
  putconf(con, cfg, check, dir.path("MY FILE.CNF"));
  EXPECT_TRUE(shown("You don't really want a blank in the middle"));
  EXPECT_EQ(beeps(), 0);

  // A key is added for each message that waits; the earlier one has been used up by then.
  host.keys.script += "k";
  // The folder NODIR does not exist, so the replacement cannot even begin.
  const std::string nowhere = dir.path("NODIR/X.CNF");
  putconf(con, cfg, check, nowhere);
  EXPECT_TRUE(shown("Unable to open " + nowhere + ", configuration info not saved - hit any key"));
  EXPECT_EQ(beeps(), 1);
  // Neither refusal has created anything.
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
  // "b:new" lacks folder and extension and takes both from the current name; "other.set" lacks
  // drive and folder. The results are in capitals.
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
    // Set again for each case, since askconfname replaces the name from which the next case would
    // start.
    cfg.configFileName = "C:\\CFG\\DISKLORE.CNF";
    host.keys.type(c.keys);
    host.screen.textbytes.clear();
    askconfname(con, cfg);
    EXPECT_TRUE(shown("Enter configuration file name (default is C:\\CFG\\DISKLORE.CNF):"));
    EXPECT_EQ(cfg.configFileName, c.name);
    // An empty answer and ESC both keep the name; this flag is what tells them apart.
    EXPECT_EQ(con.commandAborted, c.aborted);
  }
}

}  // namespace
}  // namespace dlr
