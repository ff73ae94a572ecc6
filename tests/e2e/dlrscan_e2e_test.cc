// DLRSCAN in a terminal, with the programs that use what it writes: three
// images made by mtools catalogued into a new catalogue that DLRLIST loads,
// lists as volumes and in columns; and a disk catalogued again with
// --replace keeping the comment DLRNOTES gave one of its files.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "common/catalogue/loader.h"
#include "common/platform/memorystream.h"
#include "tests/e2e/launch.h"
#include "tests/e2e/piped.h"
#include "tests/support/bigcatalogue.h"
#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"
#include "tests/support/imdwriter.h"
#include "tests/support/memoryfiles.h"

namespace dlr::e2e {
namespace {

using images::q;

/// A folder with a configuration file (defaults, but .ARC members listed)
/// and the sample printer definition, in which the programs run one after
/// another.
struct Session {
  Session() {
    writeconfig(dir, "DISKLORE.CNF", [](Config& cfg, Console&) { cfg.extractArc = 1; });
    images::writebytes(dir.path("DLRPRINT.DEF"),
                       images::readbytes(std::string(DLR_SOURCE_DIR) + "/sample/DLRPRINT.DEF"));
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "LETTER.DOC", 5000, "1988-02-29 18:30:44");
    images::sh(dir.dir, "arc asw T.ARC A.TXT >/dev/null");
  }

  // Returns as soon as the program is launched, without waiting for output. Each call puts a new
  // terminal in place of the last one, so the previous program's screen must be examined before
  // the next start. A failed launch is recorded as a test failure and also returned as false.
  bool start(const std::string& program, const std::vector<std::string>& args) {
    term = std::make_unique<PtyProcess>();
    Launch how;
    how.program = program;
    how.args = args;
    how.dir = dir.dir;
    how.env.emplace_back("DLRICNF", "DISKLORE.CNF");
    std::string error;
    if (term->start(how, &error)) return true;
    ADD_FAILURE() << error;
    return false;
  }

  /// Runs DLRSCAN to its end; its exit status.
  int scan(const std::vector<std::string>& args) {
    // Gives -1 when the launch fails, when the program is still running after ten seconds, or when
    // a signal ended it, so an expected exit status cannot match by accident.
    if (!start(DLR_PROGRAM, args)) return -1;
    Ending end = term->waitend(10000);
    return end.ended && end.exited ? end.status : -1;
  }

  /// Waits for the text on the screen, then types the keys.
  bool answer(std::string_view text, std::string_view keys) {
    if (!term->waitfor(text)) {
      ADD_FAILURE() << "no \"" << text << "\" in\n" << term->screen.text();
      return false;
    }
    term->type(keys);
    return true;
  }

  // Waits for a program whose dialogue is finished; same result as scan(), -1 for anything but a
  // normal exit in time. Needs an earlier start(), since there is no terminal before it.
  int ended() {
    Ending end = term->waitend(10000);
    return end.ended && end.exited ? end.status : -1;
  }

  TempDir dir;
  // Declared after the folder, so it is destroyed first and the terminal is gone before its
  // working directory is.
  std::unique_ptr<PtyProcess> term;
};

constexpr std::string_view Menu = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:";

TEST(ScanTest, ThreeImagesCataloguedThenListedByDlrlist) {
  Session s;
  images::sh(s.dir.dir,
             "mformat -C -i games.img -f 1440 -v GAMES :: && mmd -i games.img ::ARCADE && "
             "mcopy -m -i games.img T.ARC ::ARCADE && mcopy -m -i games.img README.TXT :: && "
             "mformat -C -i work.img -f 720 -v WORK :: && mcopy -m -i work.img LETTER.DOC :: && "
             "mformat -C -i letters.ima -f 360 :: && mcopy -m -i letters.ima README.TXT ::");
  ASSERT_EQ(s.scan({"games.img", "work.img", "letters.ima"}), 0) << s.term->screen.text();
  // The summaries; the progress line is gone.
  EXPECT_EQ(s.term->screen.lineswith("GAMES        total 1457664").size(), 1u)
      << s.term->screen.text();
  EXPECT_EQ(s.term->screen.lineswith("WORK         total 730112").size(), 1u);
  EXPECT_EQ(s.term->screen.lineswith("LETTERS      total 362496").size(), 1u);
  EXPECT_FALSE(s.term->screen.contains("Scanning"));

  ASSERT_TRUE(s.start(DLR_DLRLIST, {"DISKLORE.CNF", "DISKLORE.DIR"}));
  ASSERT_TRUE(s.answer(Menu, "\x16"));
  ASSERT_TRUE(s.term->waitfor("LETTERS"));
  for (const char* volume : {"GAMES", "WORK"})
    EXPECT_TRUE(s.term->screen.contains(volume)) << s.term->screen.text();
  // A key for the menu again, then a one-column listing of every file to a
  // disk file.
  s.term->type(" ");
  ASSERT_TRUE(s.term->waituntil([&] { return s.term->screen.row(0).starts_with("Options:"); }))
      << s.term->screen.text();
  ASSERT_TRUE(s.answer(Menu, "1"));
  ASSERT_TRUE(s.answer("Name of printer configuration file (default", "\r"));
  ASSERT_TRUE(
      s.answer("Enter list of desired options, 0 or RETURN for all files, ESC to abort:", "\r"));
  ASSERT_TRUE(s.answer(
      "Enter list of options separated by commas, RETURN for unsorted, ESC to abort:", "\r"));
  ASSERT_TRUE(s.answer("Output to Printer, Screen or Disk (P/S/D)? ", "D"));
  ASSERT_TRUE(s.answer("Enter disk file name:", "OUT.TXT\r"));
  ASSERT_TRUE(s.answer("Do you want headers in disk file? (Y/N)", "N"));
  ASSERT_TRUE(s.answer(Menu, "\x11"));
  EXPECT_EQ(s.ended(), 0);
  const std::string out = s.dir.read("OUT.TXT").value_or("");
  for (const char* line :
       {"README   TXT       6   3/27/88  14:05:10  GAMES       Root\r\n",
        "A        TXT      36   5/ 6/87   7:08:08  GAMES       \\ARCADE[T.ARC]\r\n",
        "LETTER   DOC    5000   2/29/88  18:30:44  WORK        Root\r\n",
        "README   TXT       6   3/27/88  14:05:10  LETTERS     Root\r\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " not in\n" << out;
}

TEST(ScanTest, ReplaceKeepsACommentThatDlrnotesAdded) {
  Session s;
  images::sh(
      s.dir.dir,
      "mformat -C -i games.img -f 1440 -v GAMES :: && mcopy -m -i games.img README.TXT T.ARC ::");
  ASSERT_EQ(s.scan({"games.img"}), 0) << s.term->screen.text();

  s.dir.write("NOTES.TXT", "README.TXT   Read this first\n");
  ASSERT_TRUE(s.start(DLR_DLRNOTES, {}));
  ASSERT_TRUE(s.answer("Name of input file (default DISKLORE.DIR), ESC to abort:", "\r"));
  ASSERT_TRUE(s.answer("Enter name of file containing comments: ", "NOTES.TXT\r"));
  ASSERT_TRUE(s.answer("Is input format fn.ext (Y/N): ", "y"));
  ASSERT_TRUE(s.answer("Enter starting column for filename", "\r"));
  ASSERT_TRUE(s.answer("Enter starting column for comments", "\r"));
  ASSERT_TRUE(
      s.answer("Do you want to replace previously existing comments in database? (Y/N): ", "n"));
  ASSERT_TRUE(s.answer("Enter common category for all files or return: ", "\r"));
  ASSERT_TRUE(s.answer("Do you want to make another pass? (Y/N): ", "n"));
  ASSERT_TRUE(s.answer("Name of output file (default DISKLORE.DIR):", "\r"));
  ASSERT_EQ(s.ended(), 0) << s.term->screen.text();

  // The disk changes, and is catalogued again.
  images::sh(s.dir.dir, "mcopy -m -i games.img LETTER.DOC ::");
  ASSERT_EQ(s.scan({"--replace", "games.img"}), 0) << s.term->screen.text();
  EXPECT_EQ(s.term->screen.lineswith("(replaced)").size(), 1u) << s.term->screen.text();

  Catalogue c;
  ASSERT_EQ(allocatecatalogue(c, *std::make_unique<MemoryHost>(), 10, 10, 10), 1);
  MemoryStream in(s.dir.read("DISKLORE.DIR").value_or(""));
  ASSERT_EQ(readcatalogue(c, in, "DISKLORE.DIR", 1u << 30).end, LoadEnd::Done);
  ASSERT_EQ(c.numDisks, 1);
  ASSERT_EQ(c.numFiles, 4);  // README.TXT, T.ARC and its member, LETTER.DOC
  EXPECT_EQ(c.files[0].name(), "README");
  EXPECT_EQ(c.files[0].comment, "Read this first");
  EXPECT_EQ(c.files[3].name(), "LETTER");
  EXPECT_FALSE(c.files[3].comment);
  // The file DLRNOTES saved before is the backup now.
  EXPECT_TRUE(s.dir.read("DISKLORE.BAK"));
}

// The README's first step, as a new user takes it: in an empty folder, with
// no configuration, no printer definition and no sample, DLRSCAN catalogues
// the user's own images; DLRLIST then starts on that folder without its
// configuration dialog, Enter loads DISKLORE.DIR, and a column listing
// shows the disks' files on the screen, with nothing "not found".
TEST(ScanTest, TheFirstStepInAnEmptyFolderEndsInAListingOfTheUsersDisks) {
  TempDir home;
  images::makefile(home.dir, "README.TXT", 6, "1988-03-27 14:05:10");
  images::makefile(home.dir, "LETTER.DOC", 5000, "1988-02-29 18:30:44");
  images::sh(
      home.dir,
      "mformat -C -i games1.img -f 1440 -v GAMES1 :: && mcopy -m -i games1.img README.TXT :: && "
      "mformat -C -i games2.img -f 720 -v GAMES2 :: && mcopy -m -i games2.img LETTER.DOC :: && "
      "mformat -C -i letters.ima -f 360 :: && mcopy -m -i letters.ima README.TXT LETTER.DOC :: && "
      "rm README.TXT LETTER.DOC");
  PtyProcess scan;
  ASSERT_TRUE(launched(scan, DLR_PROGRAM, home.dir, {"games1.img", "games2.img", "letters.ima"}));
  Ending end = scan.waitend(10000);
  ASSERT_TRUE(end.ended && end.exited && end.status == 0) << scan.screen.text();
  EXPECT_TRUE(scan.screen.contains("Wrote the configuration DISKLORE.CNF")) << scan.screen.text();
  EXPECT_TRUE(scan.screen.contains("Wrote the printer definition DLRPRINT.DEF"))
      << scan.screen.text();

  PtyProcess list;
  ASSERT_TRUE(launched(list, DLR_DLRLIST, home.dir));
  auto answer = [&](std::string_view text, std::string_view keys) {
    if (!list.waitfor(text, 10000)) {
      ADD_FAILURE() << "no \"" << text << "\" in\n" << list.screen.text();
      return false;
    }
    list.type(keys);
    return true;
  };
  ASSERT_TRUE(answer("Name of input file (default DISKLORE.DIR)", "\r"));
  ASSERT_TRUE(answer(Menu, "1"));
  ASSERT_TRUE(answer("Name of printer configuration file (default", "\r"));
  ASSERT_TRUE(
      answer("Enter list of desired options, 0 or RETURN for all files, ESC to abort:", "\r"));
  ASSERT_TRUE(answer(
      "Enter list of options separated by commas, RETURN for unsorted, ESC to abort:", "\r"));
  ASSERT_TRUE(answer("Output to Printer, Screen or Disk (P/S/D)? ", "S"));
  ASSERT_TRUE(answer("Hit any key for main menu...", " "));
  std::string shown;
  for (const std::string& line : list.screen.transcript()) shown += line + "\n";
  for (const char* line : {"README   TXT       6   3/27/88  14:05:10  GAMES1",
                           "LETTER   DOC    5000   2/29/88  18:30:44  GAMES2",
                           "README   TXT       6   3/27/88  14:05:10  LETTERS"})
    EXPECT_TRUE(list.screen.contains(line)) << line << " not in\n" << shown;
  ASSERT_TRUE(answer(Menu, "\x11"));
  end = list.waitend(10000);
  EXPECT_TRUE(end.ended && end.exited && end.status == 0);
  for (const char* never : {"not found", "Current configuration info", "No disks in database"})
    EXPECT_TRUE(list.screen.lineswith(never).empty()) << never;
}

/// The names in the folder that a save's temporary files have.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.dir)) {
    const std::string name = e.path().filename().string();
    // Something must follow ".DIR", so X.DIR itself does not match, while a name such as X.DIR.tmp
    // would.
    if (name.find(".DIR.") != std::string::npos) out.push_back(name);
  }
  return out;
}

TEST(ScanTest, TerminationWhileTheCatalogueIsWrittenRemovesTheTemporaryFile) {
  const std::string old = bigcatalogue(16000);
  bool hitwrite = false;
  for (int run = 0; run < 8 && !hitwrite; ++run) {
    SCOPED_TRACE(run);
    Session s;
    writeconfig(s.dir, "DISKLORE.CNF", [](Config& cfg, Console&) {
      cfg.maxDisks = cfg.maxSubdirs = cfg.maxFiles = MaxTable;
    });
    s.dir.write("X.DIR", old);
    images::sh(s.dir.dir,
               "mformat -C -i new.img -f 1440 -v NEW :: && mcopy -m -i new.img README.TXT ::");
    ASSERT_TRUE(s.start(DLR_PROGRAM, {"-c", "X.DIR", "new.img"}));
    // Polled without pause: the file stands for a few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline)
      seen = !temporaries(s.dir).empty() || s.dir.read("X.BAK").has_value();
    ASSERT_TRUE(seen);
    s.term->signal(SIGTERM);
    Ending end = s.term->waitend(10000);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(temporaries(s.dir), std::vector<std::string>{});
    const std::optional<std::string> now = s.dir.read("X.DIR");
    EXPECT_TRUE(now == old || (now && now->size() > old.size()));
    hitwrite = end.signal == SIGTERM && now == old && !s.dir.read("X.BAK");
  }
  EXPECT_TRUE(hitwrite) << "no SIGTERM came while the new catalogue was written";
}

// A collection as people keep it, named by find in a pipe: images, a zip
// of two, an ImageDisk image and a gzipped image in folders, catalogued in
// one run into catalogues of two disks each, then searched across them.
TEST(ScanTest, ACollectionFromFindGoesIntoSeveralCataloguesThatDlrfindSearches) {
  Session s;
  writeconfig(s.dir, "DISKLORE.CNF", [](Config& cfg, Console&) {
    cfg.extractArc = 1;
    cfg.maxDisks = 2;
  });
  images::sh(
      s.dir.dir,
      "mkdir -p 'coll/a' 'coll/b' 'coll/c' 'coll/with space' && "
      "mformat -C -i coll/a/one.img -f 360 -v ONE :: && mcopy -m -i coll/a/one.img README.TXT :: "
      "&& "
      "mformat -C -i two.img -f 720 :: && mcopy -m -i two.img README.TXT T.ARC :: && "
      "mformat -C -i three.img -f 360 -v THREE :: && zip -q coll/b/pair.zip two.img three.img && "
      "mformat -C -i four.img -f 1440 -v FOUR :: && mcopy -m -i four.img LETTER.DOC :: && "
      "mformat -C -i 'coll/with space/five.img' -f 360 -v FIVE :: && "
      "mcopy -m -i 'coll/with space/five.img' README.TXT :: && gzip 'coll/with space/five.img'");
  const std::string flat = images::readbytes(s.dir.path("four.img"));
  images::writebytes(s.dir.path("coll/c/four.imd"),
                     imd::writeimd(flat, imd::floppylayout(flat.size())));

  Launch how;
  how.program = "/bin/sh";
  how.args = {"-c", "find coll -type f -print0 | sort -z | '" + std::string(DLR_PROGRAM) +
                        "' -c FLOPPIES.DIR --split --files-from - -0"};
  how.dir = s.dir.dir;
  how.env.emplace_back("DLRICNF", "DISKLORE.CNF");
  PipedRun scan = runpiped(how);
  ASSERT_TRUE(scan.end.ended && scan.end.exited) << scan.err;
  EXPECT_EQ(scan.end.status, 0) << scan.err;
  EXPECT_EQ(scan.err, "");
  EXPECT_NE(scan.out.find("Wrote FLOPPIES.DIR: 2 disks added, 2 disks and "), std::string::npos)
      << scan.out;
  EXPECT_NE(scan.out.find("Wrote FLOPPIES2.DIR: 2 disks added"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("Wrote FLOPPIES3.DIR: 1 disk added"), std::string::npos) << scan.out;

  how.program = DLR_DLRFIND;
  how.args = {"-c", "FLOPPIES*.DIR", "README.TXT"};
  PipedRun find = runpiped(how);
  ASSERT_TRUE(find.end.ended && find.end.exited);
  EXPECT_EQ(find.end.status, 0) << find.err;
  // The disks in the order of their sources: ONE and TWO (from the zip) in
  // the first catalogue, THREE and FOUR (no README) in the second, FIVE.
  EXPECT_EQ(find.out,
            "FLOPPIES.DIR\tONE\tRoot\tREADME.TXT\t6\t03/27/88\t14:05:10\t\t\t\n"
            "FLOPPIES.DIR\tTWO\tRoot\tREADME.TXT\t6\t03/27/88\t14:05:10\t\t\t\n"
            "FLOPPIES3.DIR\tFIVE\tRoot\tREADME.TXT\t6\t03/27/88\t14:05:10\t\t\t\n");
}

// --help and --version: helpversion_e2e_test.cc, for every program.
TEST(ScanTest, AnUnknownOptionIsToldWithStatusTwo) {
  Session s;
  ASSERT_EQ(s.scan({"--bogus"}), 2);
  EXPECT_EQ(s.term->screen.row(0), "dlrscan: unknown option --bogus");
}

}  // namespace
}  // namespace dlr::e2e
