// DLRNOTES in a terminal, answered question by question: comment files in
// both formats over two passes, the saved catalogue byte for byte, the
// report lines, and the saving rules for backups, refusals and a full disk.
#include <gtest/gtest.h>

#include <map>

#include "common/config/configfile.h"
#include "common/platform/fake_host.h"
#include "tests/drivetest.h"
#include "tests/e2e/launch.h"

namespace dlr::e2e {
namespace {

constexpr std::string_view Esc = "\x1b";

/// One run of DLRNOTES in its own directory, with a configuration file
/// there so the start-up goes straight to the catalogue.
struct Notes {
  explicit Notes(bool backups = true, uint16_t screenMode = 0) {
    FakeHost host;
    Config cfg;
    cfg.makeBakFiles = backups;
    Console con(host, cfg, ConsoleForm::Early);
    con.screenMode = screenMode;
    con.videoSegment = screenMode == 1 ? 0xB000 : 0xB800;
    putconf(con, cfg, [](Console&, const std::string&) { return 0; }, dir.path("DISKLORE.CNF"));
  }

  bool catalogue(const std::string& name, std::string_view description) {
    std::string error;
    bool ok = writecatalogue(dir.path(name), description, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  /// Starts DLRNOTES and loads X.DIR.
  bool start(long fileSizeLimit = -1) {
    return launched(term, DLR_PROGRAM, dir.dir, {}, fileSizeLimit) &&
           answer("Name of input file (default DISKLORE.DIR), ESC to abort:", "X.DIR\r");
  }

  /// Waits for the next showing of the question (one more line with it
  /// than before), then types the keys.
  bool answer(const std::string& question, std::string_view keys) {
    size_t& seen = shown[question];
    if (!term.waituntil([&] { return term.screen.lineswith(question).size() > seen; })) {
      ADD_FAILURE() << "no question \"" << question << "\" in\n" << term.screen.text();
      return false;
    }
    seen = term.screen.lineswith(question).size();
    term.type(keys);
    return true;
  }

  /// The questions of one pass up to the category: the file, its format
  /// (the columns left at their defaults), the replace flag.
  bool pass(const std::string& file, bool fnext, bool replace, const std::string& category) {
    return answer("Enter name of file containing comments: ", file + "\r") &&
           answer("Is input format fn.ext (Y/N): ", fnext ? "y" : "n") &&
           answer("Enter starting column for filename", "\r") &&
           (fnext || answer("Enter starting column for extension", "\r")) &&
           answer("Enter starting column for comments", "\r") &&
           answer("Do you want to replace previously existing comments in database? (Y/N): ", replace ? "y" : "n") &&
           answer("Enter common category for all files or return: ", category + "\r");
  }

  bool another(bool yes) { return answer("Do you want to make another pass? (Y/N): ", yes ? "y" : "n"); }

  bool contains(std::string_view text) const { return term.screen.contains(text); }

  /// Waits for the end of the run; the exit status, or -1 when it did not
  /// exit in time. The terminal must be as it was found.
  int status() {
    Ending end = term.waitend(10000);
    termios now;
    EXPECT_TRUE(term.mode(&now) && samemode(now, term.startmode()));
    return end.ended && end.exited ? end.status : -1;
  }

  TempDir dir;
  PtyProcess term;
  std::map<std::string, size_t> shown;
};

constexpr std::string_view Original = R"(
disk WORK
subdir \UTIL
diskcomment "Work disk"
diskcomment "Second line" category=OLD
file README.TXT
file COMMAND.COM comment="Old shell" category=SYS
file ZIP.EXE dir=\UTIL
file TAB.TXT
file DEL.TXT
file LONG.TXT
disk SPARE
diskcomment "Spare disk"
file README.TXT category=DOCS
)";

const std::string Digits80 = [] {
  std::string s;
  for (int i = 0; i < 8; ++i) s += "0123456789";
  return s;
}();

// fn.ext, columns 1 and 14: a tab in the comment area, a DEL, a comment
// of 80 characters, a blank name field and a line too short for a comment.
const std::string FnExt = "README.TXT   Read me first\r\n"
                          "COMMAND.COM  The shell\r\n"
                          "TAB.TXT      Tab\there\r\n"
                          "DEL.TXT      Stops\x7Fhere\r\n"
                          "long.txt     " + Digits80 + "\r\n"
                          "             For every disk\r\n"
                          "short\r\n";

// Fixed columns 1, 10 and 14.
const std::string Columns = "ZIP      EXE  Packer\n"
                            "COMMAND  COM  New shell\n"
                            "              Catalogued 1988\n";

// After FnExt with the replace flag off and no category: existing comments
// and categories stay.
const std::string AfterFirst = R"(
disk WORK
subdir \UTIL
diskcomment "Work disk"
diskcomment "Second line" category=OLD
file README.TXT comment="Read me first"
file COMMAND.COM comment="Old shell" category=SYS
file ZIP.EXE dir=\UTIL
file TAB.TXT comment="Tab        here"
file DEL.TXT comment=Stops
file LONG.TXT comment=)" + Digits80.substr(0, 64) + R"(
disk SPARE
diskcomment "Spare disk"
file README.TXT comment="Read me first" category=DOCS
)";

// Then Columns with the replace flag on and the category Tools; the blank
// name reaches the three disk comment entries.
const std::string AfterSecond = R"(
disk WORK
subdir \UTIL
diskcomment "Catalogued 1988" category=Tools
diskcomment "Catalogued 1988" category=Tools
file README.TXT comment="Read me first"
file COMMAND.COM comment="New shell" category=Tools
file ZIP.EXE dir=\UTIL comment=Packer category=Tools
file TAB.TXT comment="Tab        here"
file DEL.TXT comment=Stops
file LONG.TXT comment=)" + Digits80.substr(0, 64) + R"(
disk SPARE
diskcomment "Catalogued 1988" category=Tools
file README.TXT comment="Read me first" category=DOCS
)";

/// Starts on X.DIR from the description and runs one pass of FnExt as
/// NOTES.TXT (fn.ext, existing texts kept, no category) and no other, up to
/// the question for the output file.
bool fnextpassonly(Notes& n, std::string_view description, long fileSizeLimit = -1) {
  n.dir.write("NOTES.TXT", FnExt);
  return n.catalogue("X.DIR", description) && n.start(fileSizeLimit) && n.pass("notes.txt", true, false, "") &&
         n.another(false);
}

TEST(NotesTest, TwoPassesInBothFormatsAndOneSave) {
  Notes n;
  ASSERT_TRUE(n.catalogue("X.DIR", Original));
  n.dir.write("NOTES.TXT", FnExt);
  n.dir.write("LIST.TXT", Columns);
  ASSERT_TRUE(n.start());
  ASSERT_TRUE(n.pass("notes.txt", true, false, ""));
  ASSERT_TRUE(n.answer("Do you want to make another pass? (Y/N): ", "y"));
  EXPECT_TRUE(n.contains("Sorting..."));
  EXPECT_TRUE(n.contains("7 input lines"));
  EXPECT_TRUE(n.contains("6 appeared to have a filename and comment"));
  EXPECT_TRUE(n.contains("4 different comments added to 5 database entries"));

  ASSERT_TRUE(n.pass("list.txt", false, true, "Tools"));
  ASSERT_TRUE(n.another(false));
  EXPECT_TRUE(n.contains("3 input lines"));
  EXPECT_TRUE(n.contains("3 appeared to have a filename and comment"));
  EXPECT_TRUE(n.contains("3 different comments added to 5 database entries"));
  EXPECT_EQ(n.term.screen.lineswith("Sorting...").size(), 1u);

  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(AfterSecond));
  EXPECT_EQ(n.dir.read("X.BAK"), catalogue(Original));
}

TEST(NotesTest, OnePassWithExistingBackupAndNothingChanged) {
  Notes n;
  ASSERT_TRUE(n.catalogue("X.DIR", Original));
  n.dir.write("X.BAK", "older backup");
  n.dir.write("NONE.TXT", "NOSUCH.FIL   Nothing\nREADME.TXT\n");
  ASSERT_TRUE(n.start());
  ASSERT_TRUE(n.pass("none.txt", true, true, "Cat"));
  ASSERT_TRUE(n.another(false));
  EXPECT_TRUE(n.contains("2 input lines"));
  EXPECT_TRUE(n.contains("1 appeared to have a filename and comment"));
  EXPECT_TRUE(n.contains("0 different comments added to 0 database entries"));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(Original));
  EXPECT_EQ(n.dir.read("X.BAK"), catalogue(Original));
}

TEST(NotesTest, FirstPassOnlyKeepsExistingTexts) {
  Notes n;
  ASSERT_TRUE(fnextpassonly(n, Original));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "NEW.DIR\r"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("NEW.DIR"), catalogue(AfterFirst));
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(Original));
}

// The save's refusals ask for the name again; ESC then ends without saving.
TEST(NotesTest, BackupNameIsRefusedWhileBackupsAreOn) {
  Notes n;
  n.dir.write("X.BAK", "older backup");
  ASSERT_TRUE(fnextpassonly(n, Original));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "x.bak\r"));
  ASSERT_TRUE(n.answer("You don't really want to use .BAK as the file extension do you? - hit any key", " "));
  ASSERT_TRUE(n.answer("Name of output file (default X.BAK):", Esc));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(Original));
  EXPECT_EQ(n.dir.read("X.BAK"), "older backup");
}

TEST(NotesTest, BackupsOffAskBeforeOverwriting) {
  Notes n(false);
  ASSERT_TRUE(fnextpassonly(n, Original));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  ASSERT_TRUE(n.answer("X.DIR already exists, OK to overwrite it (Y/N)? ", "n"));
  ASSERT_TRUE(n.answer("Database not saved - hit any key", " "));
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(Original));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  ASSERT_TRUE(n.answer("X.DIR already exists, OK to overwrite it (Y/N)? ", "y"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(AfterFirst));
  EXPECT_FALSE(n.dir.read("X.BAK").has_value());
}

// A catalogue far larger than the file size limit, with one comment to add.
std::string bigcatalogue() {
  std::string big = "disk BIG\n";
  for (int k = 0; k < 300; ++k)
    big += "file F" + std::to_string(k) + ".TXT comment=\"" + std::string(200, 'c') + "\"\n";
  return big + "file README.TXT\n";
}

TEST(NotesTest, FullDiskWithBackupsKeepsTheOldFileAndItsBackup) {
  Notes n;
  n.dir.write("X.BAK", "older backup");
  ASSERT_TRUE(fnextpassonly(n, bigcatalogue(), 8192));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  // The four messages of the save, the last one its failure.
  ASSERT_TRUE(n.answer("Error writing file - hit any key", " "));
  EXPECT_TRUE(n.contains("Erasing old .BAK file"));
  EXPECT_TRUE(n.contains("Old file renamed X.BAK"));
  EXPECT_TRUE(n.contains("Saving to file X.DIR..."));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", Esc));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(bigcatalogue()));
  EXPECT_EQ(n.dir.read("X.BAK"), "older backup");
}

TEST(NotesTest, FullDiskWithoutBackupsKeepsTheOldFile) {
  Notes n(false);
  ASSERT_TRUE(fnextpassonly(n, bigcatalogue(), 8192));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  ASSERT_TRUE(n.answer("X.DIR already exists, OK to overwrite it (Y/N)? ", "y"));
  ASSERT_TRUE(n.answer("Error writing file - hit any key", " "));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", Esc));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(bigcatalogue()));
}

TEST(NotesTest, ReleaseOneCatalogueIsSavedInTheCurrentLayout) {
  const std::string release1 = R"(
version 1.0
disk OLD
file README.TXT
file GAME.EXE comment="Old game"
)";
  const std::string current = R"(
disk OLD
file README.TXT comment="Read me first"
file GAME.EXE comment="Old game"
)";
  Notes n;
  ASSERT_TRUE(fnextpassonly(n, release1));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  EXPECT_EQ(n.status(), 0);
  std::optional<std::string> saved = n.dir.read("X.DIR");
  EXPECT_EQ(saved, catalogue(current));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->substr(0, 14), "DISKLORE\n3.32\n");
  EXPECT_EQ(n.dir.read("X.BAK"), catalogue(release1));
}

TEST(NotesTest, EscAtTheFirstFileNameEndsWithoutSaving) {
  Notes n;
  ASSERT_TRUE(n.catalogue("X.DIR", Original));
  ASSERT_TRUE(n.start());
  ASSERT_TRUE(n.answer("Enter name of file containing comments: ", Esc));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(Original));
  EXPECT_FALSE(n.dir.read("X.BAK").has_value());
}

// In the direct modes the screen is drawn from the video buffer at every
// input; the end of the run must still show its cleared screen.
TEST(NotesTest, DirectModesLeaveTheClearedScreenAtExit) {
  for (uint16_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Notes n(true, mode);
    ASSERT_TRUE(n.catalogue("X.DIR", Original));
    n.dir.write("NOTES.TXT", FnExt);
    ASSERT_TRUE(n.start());
    ASSERT_TRUE(n.term.waitfor("Enter name of file containing comments: "));
    n.term.type("notes.txt\ry\r\rn\r");
    ASSERT_TRUE(n.term.waitfor("Do you want to make another pass? (Y/N): "));
    n.term.type("n");
    ASSERT_TRUE(n.term.waitfor("Name of output file (default X.DIR):"));
    n.term.type("\r");
    EXPECT_EQ(n.status(), 0);
    EXPECT_EQ(n.dir.read("X.DIR"), catalogue(AfterFirst));
    EXPECT_EQ(n.term.screen.text(), std::string(24, '\n')) << n.term.screen.text();
  }
}

TEST(NotesTest, HelpAndVersionAnswerAndExitZero) {
  struct Case {
    std::string arg, shown;
  } cases[] = {
      {"--version", "DLRNOTES - DISKLORE comment import utility version 3.32"},
      {"--help", "Usage: dlrnotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    TempDir dir;
    PtyProcess term;
    ASSERT_TRUE(launched(term, DLR_PROGRAM, dir.dir, {c.arg}));
    Ending end = term.waitend(5000);
    EXPECT_TRUE(end.ended && end.exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(term.screen.contains(c.shown)) << term.screen.text();
  }
}

}  // namespace
}  // namespace dlr::e2e
