// DLRFIND's run on the fake command host: the command line, the exit
// statuses, the loader's messages on standard error, the configuration's
// date style and limits, and a failing output.
#include "dlrfind/find.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/catalogue/sources.h"
#include "common/platform/memorystream.h"
#include "tests/support/findcatalogue.h"

namespace dlr {
namespace {

TEST(FindArgsTest, OptionsPatternsAndInformationWords) {
  FindArgs a = parsefindargs({"*.com", "-c", "X.DIR", "--disk", "work", "--comment=find",
                              "--category", "util", "--arc", "--json", "READ*.*"});
  ASSERT_FALSE(a.error) << *a.error;
  EXPECT_FALSE(a.info);
  EXPECT_EQ(a.catalogues, std::vector<std::string>{"X.DIR"});
  ASSERT_EQ(a.query.names.size(), 2u);
  EXPECT_EQ(a.query.names[0].name, "*");
  EXPECT_EQ(a.query.names[0].ext, "COM");
  EXPECT_EQ(a.query.names[1].name, "READ*");
  EXPECT_EQ(a.query.disk, "WORK       ");
  EXPECT_EQ(a.query.comment, "FIND");
  EXPECT_EQ(a.query.category, "UTIL");
  EXPECT_TRUE(a.query.arcOnly);
  EXPECT_EQ(a.format, Format::Json);

  EXPECT_EQ(parsefindargs({"-cX.DIR"}).catalogues, std::vector<std::string>{"X.DIR"});
  EXPECT_EQ(parsefindargs({"-c", "A.DIR", "-cB*.DIR"}).catalogues,
            (std::vector<std::string>{"A.DIR", "B*.DIR"}));
  FindArgs getback = parsefindargs({"--source", "--extract", "OUT", "--force", "X.COM"});
  ASSERT_FALSE(getback.error) << *getback.error;
  EXPECT_TRUE(getback.source);
  EXPECT_EQ(getback.extract, "OUT");
  EXPECT_TRUE(getback.force);
  EXPECT_FALSE(parsefindargs({"X.COM"}).source);
  EXPECT_EQ(parsefindargs({}).format, Format::Text);
  EXPECT_EQ(parsefindargs({"--csv", "--csv"}).format, Format::Csv);
  // After "--" and as an option's value, a word is no option.
  FindArgs ended = parsefindargs({"--", "-X.COM"});
  ASSERT_EQ(ended.query.names.size(), 1u);
  EXPECT_EQ(ended.query.names[0].name, "-X");
  EXPECT_FALSE(parsefindargs({"--comment", "--help"}).info);
  EXPECT_EQ(parsefindargs({"--comment", "--help"}).query.comment, "--HELP");
  EXPECT_FALSE(parsefindargs({"--", "--version"}).info);

  struct Case {
    std::vector<std::string> args;
    std::optional<InfoWord> info;
  } words[] = {
      {{"-h"}, InfoWord::Help},
      {{"*.COM", "--help", "--bogus"}, InfoWord::Help},
      {{"--version", "-h"}, InfoWord::Version},
      {{"--bogus", "--help"}, std::nullopt},  // the error comes first
  };
  for (const Case& c : words) EXPECT_EQ(parsefindargs(c.args).info, c.info) << c.args[0];
}

TEST(FindArgsTest, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--arc=1"}, "unknown option --arc=1"},
      {{"--disks", "A"}, "unknown option --disks"},
      {{"--csv", "--json"}, "--csv and --json cannot be given together"},
      {{"--disk"}, "--disk needs a value"},
      {{"*.COM", "-c"}, "-c needs a value"},
      {{"-c", ""}, "-c needs a catalogue name"},
      {{"--disk", "A", "--disk=B"}, "--disk given twice"},
      {{"--comment", "a", "--comment", "b"}, "--comment given twice"},
      {{"--disk="}, "bad disk pattern \"\": empty pattern"},
      {{"--disk", "TWELVECHARSX"},
       "bad disk pattern \"TWELVECHARSX\": a volume name has at most 11 characters"},
      {{"--category", "\xE2\x82\xAC"},
       "bad --category text \"\xE2\x82\xAC\": not a text of code page 437"},
      {{"LONGNAME.TEXT"},
       "bad pattern \"LONGNAME.TEXT\": a file name has at most 8 characters and an extension at "
       "most 3"},
      {{""}, "bad pattern \"\": empty pattern"},
      {{"--extract"}, "--extract needs a value"},
      {{"--extract="}, "--extract needs a folder"},
      {{"--extract", "A", "--extract", "B"}, "--extract given twice"},
      {{"--force", "*.COM"}, "--force goes with --extract"},
      {{"--source=1"}, "unknown option --source=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsefindargs(c.args).error, c.error) << c.args[0];
}

/// DLRFIND runs on the fake command host over catalogues in a temporary
/// directory, with a configuration file there (none unless written).
class FindTest : public ::testing::Test {
 protected:
  // Points at a file in the test's own directory, so that a configuration elsewhere on the machine
  // cannot change the results.
  FindTest() { host.env["DLRICNF"] = dir.path("DISKLORE.CNF"); }

  void write(const std::string& name, std::string_view description) {
    ASSERT_TRUE(writefixture(dir, name, description));
  }
  /// Writes the configuration file with these changes from the defaults.
  void configure(int16_t dateStyle, uint16_t limit) {
    writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console&) {
      cfg.dateStyle = dateStyle;
      cfg.maxFiles = cfg.maxDisks = cfg.maxSubdirs = limit;
    });
    ASSERT_TRUE(dir.read("DISKLORE.CNF"));
  }
  /// Runs with the arguments; the catalogue FIND.DIR unless -c is among
  /// them.
  int run(std::vector<std::string> args) {
    bool named = std::find(args.begin(), args.end(), "-c") != args.end();
    if (!named) args.insert(args.begin(), {"-c", dir.path("FIND.DIR")});
    host.out = MemoryStream();
    host.err = MemoryStream();
    Finder finder(host);
    return runfind(finder, parsefindargs(args));
  }
  const std::string& out() const { return host.out.data; }
  const std::string& err() const { return host.err.data; }

  // Catalogue names are found through the real media (folders, patterns): the real disk.
  TempDir dir;
  FakeCommandHost host;
};

TEST_F(FindTest, ExitStatusesAsGrepGivesThem) {
  write("FIND.DIR", FindCatalogue);
  EXPECT_EQ(run({"*.COM"}), FoundStatus);
  EXPECT_EQ(out(),
            "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\n"
            "WORK\t\\UTIL\tCRC.COM\t300\t01/01/88\t00:00:00\tTOOLS.ARC\t\t\n");
  EXPECT_EQ(err(), "");

  EXPECT_EQ(run({"*.XYZ"}), NothingFoundStatus);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run({"--csv", "*.XYZ"}), NothingFoundStatus);
  EXPECT_EQ(out(), "volume,path,name,size,date,time,archive,comment,category,kind\r\n");

  EXPECT_EQ(run({"-c", dir.path("NONE.DIR")}), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: File " + dir.path("NONE.DIR") + " not found\n");
  EXPECT_EQ(out(), "");

  EXPECT_EQ(run({"--bogus"}), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: unknown option --bogus\nTry 'dlrfind --help' for more information.\n");
  EXPECT_EQ(run({"A.B.C"}), ErrorStatus);
  EXPECT_EQ(err(),
            "dlrfind: bad pattern \"A.B.C\": a file name has at most 8 characters and an extension "
            "at most 3\n"
            "Try 'dlrfind --help' for more information.\n");
  EXPECT_EQ(out(), "");
}

TEST_F(FindTest, DamagedCataloguesGetTheLoadersMessages) {
  const std::string name = dir.path("FIND.DIR");
  struct Case {
    std::string damage;
    std::string err;
  } cases[] = {
      {"truncate file=3",
       "dlrfind: Error reading database, nv, ns, nf = 1, 2, 3.\n"
       "dlrfind: Last good, first bad: COMMAND.COM on WORK        and README. on WORK       \n"},
      {"truncate file=0", "dlrfind: Error reading database, nv, ns, nf = 1, 2, 0.\n"},
      {"truncate 12", "dlrfind: Error reading database, nv, ns, nf = -1, -1, -1.\n"},
      {"magic DISKLORF", "dlrfind: " + name + " is not a DISKLORE database!\n"},
      // The default limits for the fake's free memory: 3000 files.
      {"header files=3001",
       "dlrfind: Database too large, has 3001 files, 3 subdirectories, 2 disks\n"
       "dlrfind: Configuration info must be changed to read this database.\n"
       "dlrfind: The limits (3000 files, 600 subdirectories, 300 disks) are the defaults; no "
       "configuration file " +
           dir.path("DISKLORE.CNF") +
           "; raise them with DLRLIST's O command and save the configuration.\n"},
  };
  for (const Case& c : cases) {
    write("FIND.DIR", std::string(FindCatalogue) + c.damage + "\n");
    EXPECT_EQ(run({}), ErrorStatus) << c.damage;
    EXPECT_EQ(err(), c.err) << c.damage;
    EXPECT_EQ(out(), "") << c.damage;
  }
}

TEST_F(FindTest, TheConfigurationGivesTheDateStyleAndTheLimits) {
  write("FIND.DIR", FindCatalogue);
  configure(3, 100);
  EXPECT_EQ(run({"README"}), FoundStatus);
  EXPECT_EQ(out(), "WORK\t\\UTIL\tREADME\t1200\t29-Feb-88\t23:59:58\t\tRead me \"first\"\t\n");
  EXPECT_EQ(err(), "");

  // The fixture has 12 file records: at a limit of 12 it loads, at 11 not.
  configure(0, 12);
  EXPECT_EQ(run({"README"}), FoundStatus);
  configure(0, 11);
  EXPECT_EQ(run({"README"}), ErrorStatus);
  EXPECT_EQ(err(),
            "dlrfind: Database too large, has 12 files, 3 subdirectories, 2 disks\n"
            "dlrfind: Configuration info must be changed to read this database.\n"
            "dlrfind: The limits (11 files, 11 subdirectories, 11 disks) are those of " +
                dir.path("DISKLORE.CNF") +
                "; raise them with DLRLIST's O command and save the configuration.\n");
}

TEST_F(FindTest, ADamagedConfigurationIsToldAndTheDefaultsServe) {
  write("FIND.DIR", FindCatalogue);
  // A configuration that breaks off after its first few bytes counts as damaged, not as missing,
  // so it is reported.
  dir.write("DISKLORE.CNF", "DLRconfig\nAB");
  // A bad configuration does not fail the run; the date below is in the default style.
  EXPECT_EQ(run({"README"}), FoundStatus);
  EXPECT_EQ(err(), "dlrfind: Error reading configuration file " + dir.path("DISKLORE.CNF") + "\n" +
                       "dlrfind: possibly created by a previous version of DISKLORE?\n"
                       "dlrfind: using the default configuration\n");
  EXPECT_EQ(out(), "WORK\t\\UTIL\tREADME\t1200\t02/29/88\t23:59:58\t\tRead me \"first\"\t\n");
}

// -c: a name that exists is used as it is, a folder stands for the
// catalogue in it, any other name is completed as the other programs
// complete it; what was looked for, and why it failed, is told.
TEST_F(FindTest, CatalogueNamesOnTheCommandLine) {
  write("DISKLORE.DIR", "disk A\nfile ONE.TXT\n");
  write("OTHER.DIR", "disk B\nfile TWO.TXT\n");
  write("PLAIN", "disk C\nfile THREE.TXT\n");
  std::filesystem::create_directories(dir.path("sub"));
  write("sub/MINE.DIR", "disk D\nfile FOUR.TXT\n");
  std::filesystem::create_directories(dir.path("empty"));
  std::filesystem::create_directories(dir.path("X.DIR"));
  host.sources.unstattable[dir.path("locked/CAT.DIR")] = "Permission denied";
  struct Case {
    std::string given;
    std::optional<std::string> dlridir;
    std::string found;  // the disk found, or the message
  } cases[] = {
      {dir.path("DISKLORE.DIR"), std::nullopt, "A"},
      {dir.path("OTHER"), std::nullopt, "B"},  // the extension from DISKLORE.DIR
      {dir.path("PLAIN"), std::nullopt, "C"},  // exists as given: no .DIR added
      {dir.path("plain"), std::nullopt, "C"},  // case ignored
      {dir.dir, std::nullopt, "A"},            // a folder: DISKLORE.DIR in it
      {dir.dir + "/", std::nullopt, "A"},
      {dir.path("sub"), "MINE.DIR", "D"},  // the name in the folder from DLRIDIR
      {dir.path("empty"), std::nullopt,
       "dlrfind: File " + dir.path("empty") + "/DISKLORE.DIR not found"},
      {dir.path("NONE"), std::nullopt, "dlrfind: File " + dir.path("NONE.DIR") + " not found"},
      {dir.path("X"), std::nullopt, "dlrfind: File " + dir.path("X.DIR") + ": is a folder"},
      {dir.path("locked/CAT.DIR"), std::nullopt,
       "dlrfind: File " + dir.path("locked/CAT.DIR") + ": Permission denied"},
      {"Q:CAT.DIR", std::nullopt, "dlrfind: File Q:CAT.DIR: no such drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    if (c.dlridir)
      host.env["DLRIDIR"] = *c.dlridir;
    else
      host.env.erase("DLRIDIR");
    const int status = run({"-c", c.given});
    if (c.found.size() > 1) {
      EXPECT_EQ(status, ErrorStatus);
      EXPECT_EQ(err(), c.found + "\n");
    } else {
      EXPECT_EQ(status, FoundStatus) << err();
      EXPECT_EQ(out().substr(0, 2), c.found + "\t");
    }
  }
  // Without -c: DLRIDIR completed from DISKLORE.DIR.
  host.env["DLRIDIR"] = dir.path("OTHER");
  host.out = MemoryStream();
  Finder finder(host);
  EXPECT_EQ(runfind(finder, parsefindargs({})), FoundStatus);
  EXPECT_EQ(out(), "B\tRoot\tTWO.TXT\t0\t01/01/88\t00:00:00\t\t\t\n");
}

// A short volume name stored ended by a line feed is found by its name and
// shown as it.
TEST_F(FindTest, ADiskNameEndedByALineFeedIsFoundAndShownPlain) {
  write("FIND.DIR", "disk \"WORK\\n\" raw\nfile A.TXT\n");
  EXPECT_EQ(run({"--disk", "WORK"}), FoundStatus);
  EXPECT_EQ(out(), "WORK\tRoot\tA.TXT\t0\t01/01/88\t00:00:00\t\t\t\n");
}

TEST_F(FindTest, ATerminalGetsAlignedColumns) {
  write("FIND.DIR", FindCatalogue);
  host.terminal = true;
  EXPECT_EQ(run({"*.COM"}), FoundStatus);
  EXPECT_EQ(out(),
            "WORK  Root   COMMAND.COM  25307  03/17/87  12:00:00             System\n"
            "WORK  \\UTIL  CRC.COM        300  01/01/88  00:00:00  TOOLS.ARC\n");
  // --csv and --json are the same on a terminal.
  EXPECT_EQ(run({"--json", "COMMAND.COM"}), FoundStatus);
  EXPECT_EQ(out().substr(0, 11), "{\"volume\":\"");
}

// --source reads the sources file beside the catalogue: a disk's line
// gives its source; a catalogue without one, a damaged line and a file
// that cannot be read leave the disks without a source, the last two told.
TEST_F(FindTest, SourcesComeFromTheFileBesideTheCatalogue) {
  write("FIND.DIR", FindCatalogue);
  LoadedCatalogue loaded;
  DiskSource work;
  work.disk = 0;
  work.identity = identityof(loaded.cat.disks[0]);
  work.path = "/disks/work.img";
  work.digest = std::string(64, '0');

  EXPECT_EQ(run({"--source", "COMMAND.COM", "CHESS.EXE"}), FoundStatus);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(out(),
            "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\t\n"
            "G\u00C4MES\tRoot\tCHESS.EXE\t3000000000\t12/31/99\t08:00:00\t\t\t\t\n");

  dir.write("FIND.SRC", "DISKLORE sources 1\n" + sourceline(work) + "\nbroken line\n");
  EXPECT_EQ(run({"--source", "COMMAND.COM", "CHESS.EXE"}), FoundStatus);
  EXPECT_EQ(err(), "dlrfind: " + dir.path("FIND.SRC") +
                       ", line 3: 1 fields where 13 are needed; left out\n");
  EXPECT_EQ(out(),
            "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\t/disks/work.img\n"
            "G\u00C4MES\tRoot\tCHESS.EXE\t3000000000\t12/31/99\t08:00:00\t\t\t\t\n");
  // Without --source nothing of it is read or shown.
  EXPECT_EQ(run({"COMMAND.COM"}), FoundStatus);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(out(), "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\n");

  dir.write("FIND.SRC", "DISKLORE sources 9\n");
  EXPECT_EQ(run({"--source", "COMMAND.COM"}), FoundStatus);
  EXPECT_EQ(
      err(),
      "dlrfind: " + dir.path("FIND.SRC") +
          ": written by a later version (DISKLORE sources 9); the disks' sources are not known\n");
  std::filesystem::remove(dir.path("FIND.SRC"));
  std::filesystem::create_directories(dir.path("FIND.SRC"));
  EXPECT_EQ(run({"--source", "--json", "COMMAND.COM"}), FoundStatus);
  EXPECT_EQ(err(), "dlrfind: " + dir.path("FIND.SRC") +
                       ": a folder, not a sources file; the disks' sources are not known\n");
  EXPECT_TRUE(out().ends_with(",\"source\":null}\n")) << out();
}

TEST_F(FindTest, MemoryAndOutputFailuresAreErrors) {
  write("FIND.DIR", FindCatalogue);
  host.outlimit.writelimit = 10;
  std::vector<std::string> args = {"-c", dir.path("FIND.DIR")};
  host.err = MemoryStream();
  Finder finder(host);
  EXPECT_EQ(runfind(finder, parsefindargs(args)), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: Output error (full disk?)\n");

  // Tables for the catalogue's counts that do not fit, and tables that fit
  // with no room left for the load's stream buffer.
  write("TINY.DIR", "disk A\nfile X.TXT\n");
  for (uint64_t memory : {uint64_t{100}, uint64_t{2000}}) {
    host.memory = memory;
    EXPECT_EQ(run({"-c", dir.path("TINY.DIR")}), ErrorStatus) << memory;
    EXPECT_EQ(err(), "dlrfind: Out of core in routine getdlr, quit and restart recommended\n")
        << memory;
  }
}

TEST_F(FindTest, MessagesCannotActOnTheTerminal) {
  // A file name from the command line and names from a damaged catalogue.
  EXPECT_EQ(run({"-c", dir.path("\x1b]0;title\x07.DIR")}), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: File " + dir.path("\u2190]0;title\u2022.DIR") + " not found\n");
  write("FIND.DIR",
        "disk \"\x9b"
        "2J\"\nfile \"\x1b[2J.\"\nfile B.TXT\ntruncate file=1\n");
  EXPECT_EQ(run({}), ErrorStatus);
  EXPECT_EQ(err(),
            "dlrfind: Error reading database, nv, ns, nf = 0, 0, 1.\n"
            "dlrfind: Last good, first bad: \u2190[2J. on \u00A22J         and B.TXT on \u00A22J   "
            "     \n");
}

// -c several times, and patterns that DLRFIND expands itself: the
// catalogues searched in turn, each entry named by its catalogue in every
// form; one that cannot be read is told and the others searched.
TEST_F(FindTest, SeveralCataloguesAreSearchedInTurnAndNamedInEveryForm) {
  write("FLOPPIES.DIR", "disk ONE\nfile A.COM\n");
  write("FLOPPIES2.DIR", "disk TWO\nfile B.COM\nfile C.TXT\n");
  write("floppies10.dir", "disk TEN\nfile D.COM\n");
  write("OTHER.DIR", "disk OTHER\nfile E.COM\n");
  std::filesystem::create_directories(dir.path("FLOPPIES3.DIR"));  // a folder: no catalogue
  const std::string f1 = dir.path("FLOPPIES.DIR"), f2 = dir.path("FLOPPIES2.DIR"),
                    f10 = dir.path("floppies10.dir"), other = dir.path("OTHER.DIR");

  // Name order, numbers by their value, case ignored.
  ASSERT_EQ(run({"-c", dir.path("Floppies*.DIR"), "-c", other, "*.COM"}), FoundStatus) << err();
  EXPECT_EQ(out(), f1 + "\tONE\tRoot\tA.COM\t0\t01/01/88\t00:00:00\t\t\t\n" + f2 +
                       "\tTWO\tRoot\tB.COM\t0\t01/01/88\t00:00:00\t\t\t\n" + f10 +
                       "\tTEN\tRoot\tD.COM\t0\t01/01/88\t00:00:00\t\t\t\n" + other +
                       "\tOTHER\tRoot\tE.COM\t0\t01/01/88\t00:00:00\t\t\t\n");
  EXPECT_EQ(err(), "");

  ASSERT_EQ(run({"-c", f2, "-c", other, "--csv", "?.COM"}), FoundStatus);
  EXPECT_EQ(out(), "catalogue,volume,path,name,size,date,time,archive,comment,category,kind\r\n" +
                       f2 + ",TWO,Root,B.COM,0,01/01/88,00:00:00,,,,file\r\n" + other +
                       ",OTHER,Root,E.COM,0,01/01/88,00:00:00,,,,file\r\n");
  ASSERT_EQ(run({"-c", f2, "-c", other, "--json", "E.COM"}), FoundStatus);
  EXPECT_EQ(out().substr(0, 14 + other.size()), "{\"catalogue\":\"" + other);
  host.terminal = true;
  ASSERT_EQ(run({"-c", f2, "-c", other, "*.COM"}), FoundStatus);
  host.terminal = false;
  // Aligned over all of them, the catalogue names too.
  EXPECT_EQ(out(), f2 + "  TWO    Root  B.COM  0  01/01/88  00:00:00\n" + other +
                       "      OTHER  Root  E.COM  0  01/01/88  00:00:00\n");

  // One catalogue, even from a pattern: no catalogue field; a name given
  // twice is searched once.
  ASSERT_EQ(run({"-c", dir.path("OTH*"), "-c", other, "*.COM"}), FoundStatus);
  EXPECT_EQ(out(), "OTHER\tRoot\tE.COM\t0\t01/01/88\t00:00:00\t\t\t\n");

  // A catalogue that cannot be read: told, the others searched, status 2.
  EXPECT_EQ(run({"-c", dir.path("NONE.DIR"), "-c", other, "*.COM"}), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: File " + dir.path("NONE.DIR") + " not found\n");
  EXPECT_EQ(out(), other + "\tOTHER\tRoot\tE.COM\t0\t01/01/88\t00:00:00\t\t\t\n");
  EXPECT_EQ(run({"-c", dir.path("NO*.DIR")}), ErrorStatus);
  EXPECT_EQ(err(), "dlrfind: No catalogue matches " + dir.path("NO*.DIR") + "\n");
  EXPECT_EQ(out(), "");
}

}  // namespace
}  // namespace dlr
