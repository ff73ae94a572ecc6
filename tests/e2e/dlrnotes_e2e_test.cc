// DLRNOTES in a terminal, answered question by question: comment files in
// both formats over two passes, the saved catalogue byte for byte, the
// report lines, and the saving rules for backups, refusals, a full disk,
// kills and termination in the middle of a save, permissions and links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "tests/e2e/launch.h"
#include "tests/support/bigcatalogue.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"

namespace dlr::e2e {
namespace {

constexpr std::string_view Esc = "\x1b";

/// One run of DLRNOTES in its own directory, with a configuration file
/// there so the start-up goes straight to the catalogue.
struct Notes {
  explicit Notes(bool backups = true, uint16_t screenMode = 0, uint16_t limit = 0) {
    writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console& con) {
      cfg.makeBakFiles = backups;
      if (limit) cfg.maxFiles = cfg.maxDisks = cfg.maxSubdirs = limit;
      con.screenMode = screenMode;
      con.videoSegment = screenMode == 1 ? 0xB000 : 0xB800;
    });
  }

  bool catalogue(const std::string& name, std::string_view description) {
    return writefixture(dir, name, description);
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
           answer("Do you want to replace previously existing comments in database? (Y/N): ",
                  replace ? "y" : "n") &&
           answer("Enter common category for all files or return: ", category + "\r");
  }

  bool another(bool yes) {
    return answer("Do you want to make another pass? (Y/N): ", yes ? "y" : "n");
  }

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
const std::string FnExt =
    "README.TXT   Read me first\r\n"
    "COMMAND.COM  The shell\r\n"
    "TAB.TXT      Tab\there\r\n"
    "DEL.TXT      Stops\x7Fhere\r\n"
    "long.txt     " +
    Digits80 +
    "\r\n"
    "             For every disk\r\n"
    "short\r\n";

// Fixed columns 1, 10 and 14.
const std::string Columns =
    "ZIP      EXE  Packer\n"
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
file LONG.TXT comment=)" + Digits80.substr(0, 64) +
                               R"(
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
file LONG.TXT comment=)" + Digits80.substr(0, 64) +
                                R"(
disk SPARE
diskcomment "Catalogued 1988" category=Tools
file README.TXT comment="Read me first" category=DOCS
)";

/// Starts on X.DIR from the description and runs one pass of FnExt as
/// NOTES.TXT (fn.ext, existing texts kept, no category) and no other, up to
/// the question for the output file.
bool fnextpassonly(Notes& n, std::string_view description, long fileSizeLimit = -1) {
  n.dir.write("NOTES.TXT", FnExt);
  return n.catalogue("X.DIR", description) && n.start(fileSizeLimit) &&
         n.pass("notes.txt", true, false, "") && n.another(false);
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
  ASSERT_TRUE(n.answer(
      "You don't really want to use .BAK as the file extension do you? - hit any key", " "));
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

/// The names in the directory that a save's temporary files have.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.find(".DIR.") != std::string::npos) out.push_back(name);
  }
  return out;
}

/// A catalogue of `files` files with long comments (300 of them are more
/// than the 64 KiB a stream holds back), and one comment to add.
std::string longcomments(int files) {
  std::string big = "disk BIG\n";
  for (int k = 0; k < files; ++k)
    big += "file F" + std::to_string(k) + ".TXT comment=\"" + std::string(200, 'c') + "\"\n";
  return big + "file README.TXT\n";
}

// A disk that fills (the file size limit) while the new file is written:
// past the stream's buffer the failure comes in a write, below it only at
// the final flush; the write message either way, the temporary file gone
// before it waits for a key, the file and its .BAK as they were.
TEST(NotesTest, FullDiskIsAWriteErrorAndKeepsTheFileAndItsBackup) {
  struct Case {
    bool backups;
    int files;
    bool hangup;  // the terminal closes at the message
  } cases[] = {{true, 300, false}, {true, 60, false}, {false, 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + (c.backups ? " files, backups" : " files"));
    Notes n(c.backups);
    n.dir.write("X.BAK", "older backup");
    const std::string old = catalogue(longcomments(c.files));
    ASSERT_GT(old.size(), 8192u);
    ASSERT_TRUE(fnextpassonly(n, longcomments(c.files), 8192));
    ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
    if (!c.backups) {
      ASSERT_TRUE(n.answer("X.DIR already exists, OK to overwrite it (Y/N)? ", "y"));
    }
    ASSERT_TRUE(n.answer("Error writing file - hit any key", ""));
    EXPECT_FALSE(n.contains("Error closing file"));
    EXPECT_EQ(temporaries(n.dir), std::vector<std::string>{});
    if (c.backups) {
      // The four messages of the save, the last one its failure.
      EXPECT_TRUE(n.contains("Erasing old .BAK file"));
      EXPECT_TRUE(n.contains("Old file renamed X.BAK"));
      EXPECT_TRUE(n.contains("Saving to file X.DIR..."));
    }
    if (c.hangup) {
      n.term.hangup();
      Ending end = n.term.waitend(10000);
      EXPECT_TRUE(end.ended);
    } else {
      n.term.type(" ");
      ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", Esc));
      EXPECT_EQ(n.status(), 0);
    }
    EXPECT_EQ(n.dir.read("X.DIR"), old);
    EXPECT_EQ(n.dir.read("X.BAK"), "older backup");
    EXPECT_EQ(temporaries(n.dir), std::vector<std::string>{});
  }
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

const std::string OlderBackup = "older backup";

/// Saves of a catalogue at the table limits, each started and then hit by
/// a signal: a reference run saves it whole (its new bytes), the others
/// stop it at moments spread over the save.
struct LimitSave {
  LimitSave() : old(bigcatalogue(MaxTable)) {
    // Every file named F00000.TXT to F00999.TXT gets a long comment.
    for (int k = 0; k < 1000; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "F%05d.TXT   Comment number %d for the whole catalogue\r\n",
                    k, k);
      comments += line;
    }
  }

  /// Starts DLRNOTES on X.DIR (and an older X.BAK) up to the name of the
  /// output file, then asks for the save. False when the dialogue failed.
  bool start(Notes& n) const {
    n.dir.write("X.DIR", old);
    n.dir.write("X.BAK", OlderBackup);
    n.dir.write("NOTES.TXT", comments);
    if (!n.start() || !n.pass("notes.txt", true, true, "") || !n.another(false) ||
        !n.term.waitfor("Name of output file (default X.DIR):"))
      return false;
    n.term.send("\r");
    return true;
  }

  /// Whole catalogues under both names: X.DIR the old or the new one, X.BAK
  /// the older backup or the old catalogue.
  void checkfiles(const Notes& n) const {
    const std::optional<std::string> dir = n.dir.read("X.DIR"), bak = n.dir.read("X.BAK");
    EXPECT_TRUE(dir == old || dir == fresh)
        << (dir ? std::to_string(dir->size()) + " bytes" : "no X.DIR");
    EXPECT_TRUE(bak == OlderBackup || bak == old)
        << (bak ? std::to_string(bak->size()) + " bytes" : "no X.BAK");
  }

  const std::string old;
  std::string comments;
  std::string fresh;  // the reference run's X.DIR
};

/// Polls the directory without pause until the save's temporary file shows
/// or the save is over (X.BAK no longer the older backup: a machine under
/// load may miss the few milliseconds of the file). False only when
/// neither happened within the time.
bool untilsaving(const TempDir& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < deadline)
    if (!temporaries(dir).empty() ||
        std::filesystem::file_size(dir.path("X.BAK"), ec) != OlderBackup.size())
      return true;
  return false;
}

TEST(NotesTest, KillsAtRandomMomentsOfASaveAtTheLimitsLeaveWholeCatalogues) {
  LimitSave s;
  {
    Notes n(true, 0, MaxTable);
    ASSERT_TRUE(s.start(n));
    EXPECT_EQ(n.status(), 0);
    s.fresh = n.dir.read("X.DIR").value_or("");
    ASSERT_NE(s.fresh, s.old);
    ASSERT_EQ(n.dir.read("X.BAK"), s.old);
  }
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    Notes n(true, 0, MaxTable);
    ASSERT_TRUE(s.start(n));
    // From the moment the temporary file shows, up to a few milliseconds
    // on: the writes, the syncs, the renames and past them.
    ASSERT_TRUE(untilsaving(n.dir));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
    n.term.signal(SIGKILL);
    Ending end = n.term.waitend(10000);
    ASSERT_TRUE(end.ended);
    s.checkfiles(n);
  }
}

TEST(NotesTest, TerminationWhileTheNewFileIsWrittenRemovesIt) {
  LimitSave s;
  bool hitwrite = false;
  for (int run = 0; run < 5 && !hitwrite; ++run) {
    SCOPED_TRACE(run);
    Notes n(true, 0, MaxTable);
    ASSERT_TRUE(s.start(n));
    ASSERT_TRUE(untilsaving(n.dir));
    n.term.signal(SIGTERM);
    Ending end = n.term.waitend(10000);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(temporaries(n.dir), std::vector<std::string>{});
    // Ended by the signal before the new file stood: the old files as
    // they were. (A signal that came in the renames waits for them.)
    hitwrite = end.signal == SIGTERM && n.dir.read("X.DIR") == s.old;
    if (end.signal == SIGTERM) {
      EXPECT_TRUE(n.dir.read("X.DIR") == s.old || n.dir.read("X.BAK") == s.old);
      termios now;
      EXPECT_TRUE(n.term.mode(&now) && samemode(now, n.term.startmode()));
    }
  }
  EXPECT_TRUE(hitwrite) << "no SIGTERM came while the new file was written";
}

TEST(NotesTest, SaveKeepsThePermissionsOfTheCatalogue) {
  Notes n;
  n.dir.write("X.BAK", "older backup");
  ASSERT_TRUE(n.catalogue("X.DIR", Original));
  ASSERT_EQ(chmod(n.dir.path("X.DIR").c_str(), 0600), 0);
  n.dir.write("NOTES.TXT", FnExt);
  ASSERT_TRUE(n.start() && n.pass("notes.txt", true, false, "") && n.another(false));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_EQ(n.dir.read("X.DIR"), catalogue(AfterFirst));
  for (const char* name : {"X.DIR", "X.BAK"}) {
    struct stat st {};
    ASSERT_EQ(stat(n.dir.path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
}

TEST(NotesTest, LinkedCatalogueIsFollowedAndItsBackupGoesBesideItsFile) {
  Notes n;
  std::filesystem::create_directory(n.dir.path("store"));
  ASSERT_TRUE(n.catalogue("store/MAIN.DIR", Original));
  std::filesystem::create_symlink("store/MAIN.DIR", n.dir.path("X.DIR"));
  n.dir.write("NOTES.TXT", FnExt);
  ASSERT_TRUE(n.start() && n.pass("notes.txt", true, false, "") && n.another(false));
  ASSERT_TRUE(n.answer("Name of output file (default X.DIR):", "\r"));
  EXPECT_EQ(n.status(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(n.dir.path("X.DIR")));
  EXPECT_EQ(n.dir.read("store/MAIN.DIR"), catalogue(AfterFirst));
  EXPECT_EQ(n.dir.read("store/MAIN.BAK"), catalogue(Original));
  EXPECT_FALSE(std::filesystem::exists(n.dir.path("X.BAK")));
}

}  // namespace
}  // namespace dlr::e2e
