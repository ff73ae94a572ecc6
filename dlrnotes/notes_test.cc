#include "dlrnotes/notes.h"

#include <gtest/gtest.h>

#include "common/platform/startup.h"
#include "tests/support/notestest.h"

namespace dlr {
namespace {

constexpr std::string_view Original = R"(
disk ONE
subdir \UTIL
diskcomment "Disk one"
file README.TXT
file COMMAND.COM comment="Old shell" category=SYS
file ZIP.EXE dir=\UTIL
disk TWO
file README.TXT category=DOCS
file README.DOC
)";

// After FnExt with the replace flag off and no category.
constexpr std::string_view AfterFirstPass = R"(
disk ONE
subdir \UTIL
diskcomment "Disk one"
file README.TXT comment="Read me first"
file COMMAND.COM comment="Old shell" category=SYS
file ZIP.EXE dir=\UTIL
disk TWO
file README.TXT comment="Read me first" category=DOCS
file README.DOC
)";

// Then Columns with the replace flag on and the category Tools.
constexpr std::string_view AfterSecondPass = R"(
disk ONE
subdir \UTIL
diskcomment "Disk one"
file README.TXT comment="Read me first"
file COMMAND.COM comment="New shell" category=Tools
file ZIP.EXE dir=\UTIL comment=Packer category=Tools
disk TWO
file README.TXT comment="Read me first" category=DOCS
file README.DOC comment="Word file" category=Tools
)";

constexpr std::string_view FnExt =
    "README.TXT   Read me first\r\n"
    "COMMAND.COM  The shell\r\n"
    "unknown.xyz  Nobody\r\n";

constexpr std::string_view Columns =
    "ZIP      EXE  Packer\n"
    "README   DOC  Word file\n"
    "COMMAND  COM  New shell\n";

// The answers of a pass: the file, fn.ext (y) or columns (n) with their
// defaults, the replace flag and the category.
std::string pass(const std::string& file, bool fnext, bool replace, const std::string& category) {
  return "d:" + file + "\r" + (fnext ? "y\r\r" : "n\r\r\r") + (replace ? "y" : "n") + category +
         "\r";
}

struct RunTest : NotesTest {
  RunTest() {
    host.env["DLRICNF"] = "D:DISKLORE.CNF";
    writeconfig(dir, "DISKLORE.CNF");
    dir.write("X.DIR", catalogue(Original));
    dir.write("NOTES.TXT", std::string(FnExt));
    dir.write("LIST.TXT", std::string(Columns));
    host.screen.bytes.clear();
  }

  /// Runs the program on the keys; its exit status.
  int run(const std::string& script) {
    keys(script);
    try {
      int status = runnotes(notes);
      EXPECT_TRUE(allkeysread()) << "keys left: " << host.keys.script.substr(host.keys.pos);
      return status;
    } catch (const FakeExit& e) {
      ADD_FAILURE() << "ran out of keys\n" << shown();
      return e.status;
    }
  }

  size_t count(const std::string& text) const { return dlr::count(shown(), text); }
};

TEST_F(RunTest, PassAddsCommentsAndTheCatalogueIsSavedOnce) {
  EXPECT_EQ(run("d:x.dir\r" + pass("notes.txt", true, false, "") + "n\r"), 0);
  EXPECT_TRUE(
      shows("\n\nDLRNOTES - DISKLORE comment import utility version 3.32 \nApril 8, 1988\n\n"
            "Standard version for most MS/PC-DOS machines\n"));
  EXPECT_TRUE(
      shows("Sorting...\nProcessing...\n\n"
            "3 input lines\n"
            "3 appeared to have a filename and comment\n"
            "1 different comments added to 2 database entries\n"
            "\nDo you want to make another pass? (Y/N): "))
      << shown();
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
  EXPECT_EQ(dir.read("X.BAK"), catalogue(Original));
  EXPECT_EQ(count("Saving to file D:X.DIR..."), 1u);
  EXPECT_FALSE(cat.unsaved);
}

TEST_F(RunTest, TwoPassesSortOnceAndSaveOnce) {
  EXPECT_EQ(run("d:x.dir\r" + pass("notes.txt", true, false, "") + "y" +
                pass("list.txt", false, true, "Tools") + "n\r"),
            0);
  EXPECT_EQ(count("Sorting..."), 1u);
  EXPECT_EQ(count("Processing..."), 2u);
  EXPECT_TRUE(
      shows("3 input lines\n3 appeared to have a filename and comment\n"
            "3 different comments added to 3 database entries\n"));
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterSecondPass));
  EXPECT_EQ(count("Name of output file"), 1u);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"DISKLORE.CNF", "LIST.TXT", "NOTES.TXT", "X.BAK", "X.DIR"}));
}

TEST_F(RunTest, CatalogueWithoutChangesIsSavedByteForByte) {
  dir.write("NONE.TXT", "NOSUCH.FIL   Nothing\n");
  EXPECT_EQ(run("d:x.dir\r" + pass("none.txt", true, true, "Cat") + "n\r"), 0);
  EXPECT_TRUE(shows("0 different comments added to 0 database entries"));
  EXPECT_EQ(dir.read("X.DIR"), catalogue(Original));
}

TEST_F(RunTest, QuestionsOfAPass) {
  EXPECT_EQ(run("d:x.dir\r" + pass("list.txt", false, false, "") + "n\r"), 0);
  EXPECT_TRUE(
      shows("\nEnter name of file containing comments: D:LIST.TXT\n"
            "Is input format fn.ext (Y/N): N\n"
            "Enter starting column for filename: 1\n"
            "Enter starting column for extension: 10\n"
            "Enter starting column for comments: 14\n"
            "Do you want to replace previously existing comments in database? (Y/N): N\n"
            "Enter common category for all files or return: \n"))
      << shown();
}

TEST_F(RunTest, ColumnsBelowOneCountAsOne) {
  EXPECT_EQ(run("d:x.dir\rd:notes.txt\ry0\r\rn\rn\r"), 0);
  EXPECT_TRUE(shows("Enter starting column for comments: 14\n")) << shown();
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
}

TEST_F(RunTest, UnopenableCommentFileIsAskedAgain) {
  EXPECT_EQ(run("d:x.dir\rd:missing.txt\r " + pass("notes.txt", true, false, "") + "n\r"), 0);
  EXPECT_TRUE(shows("Can't open D:MISSING.TXT - hit any key")) << shown();
  // Told without a beep.
  EXPECT_EQ(host.screen.bytes.find('\a'), std::string::npos);
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
}

TEST_F(RunTest, LeavingBeforeAPassFinishedSavesNothing) {
  const std::string quits[] = {
      "\r",                           // no comment file
      "\x1b",                         // ESC at its name
      "d:notes.txt\ry\x1b",           // ESC at a column
      "d:notes.txt\rn\r\r\x1b",       // ESC at the comment column
      "d:notes.txt\ry\r\rnsome\x1b",  // ESC at the category
  };
  for (const std::string& quit : quits) {
    SCOPED_TRACE(quit);
    host.screen.bytes.clear();
    notes.firstPass = true;
    EXPECT_EQ(run("d:x.dir\r" + quit), 0);
    EXPECT_FALSE(shows("Name of output file")) << shown();
    EXPECT_EQ(dir.read("X.DIR"), catalogue(Original));
  }
}

TEST_F(RunTest, LeavingAfterAFinishedPassSaves) {
  EXPECT_EQ(run("d:x.dir\r" + pass("notes.txt", true, false, "") + "yd:list.txt\rn\x1b\r"), 0);
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
}

TEST_F(RunTest, EscAtTheLoaderEndsWithoutSaving) {
  EXPECT_EQ(run("\x1b"), 0);
  EXPECT_FALSE(shows("Enter name of file containing comments"));
  EXPECT_EQ(names(), (std::vector<std::string>{"DISKLORE.CNF", "LIST.TXT", "NOTES.TXT", "X.DIR"}));
}

// Without a configuration file the dialog runs first; ESC at one of its
// file name prompts cancels only that prompt, the catalogue is still asked for.
TEST_F(RunTest, EscInTheDialogStillAsksForTheCatalogue) {
  host.env["DLRICNF"] = "D:NONE.CNF";
  const std::string dialogs[] = {
      " yy\x1bnn",  // ESC at the name of a configuration file to read
      " ny\x1b",    // ESC at the name to save the configuration under
  };
  for (const std::string& dialog : dialogs) {
    SCOPED_TRACE(dialog);
    host.screen.bytes.clear();
    notes.firstPass = true;
    cat.fileName.reset();
    dir.write("X.DIR", catalogue(Original));
    EXPECT_EQ(run(dialog + "d:x.dir\r" + pass("notes.txt", true, false, "") + "n\r"), 0);
    EXPECT_EQ(count("Name of input file"), 1u) << shown();
    EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
    EXPECT_FALSE(dir.read("NONE.CNF").has_value());
  }
}

TEST_F(RunTest, CatalogueWithoutFilesIsNotEnough) {
  dir.write("EMPTY.DIR", catalogue("disk ONE\n"));
  EXPECT_EQ(
      run("d:empty.dir\rd:nothere.dir\r d:x.dir\r" + pass("notes.txt", true, false, "") + "n\r"),
      0);
  EXPECT_EQ(count("Name of input file"), 3u);
  EXPECT_TRUE(shows("File D:NOTHERE.DIR not found"));
  EXPECT_EQ(dir.read("X.DIR"), catalogue(AfterFirstPass));
}

// After a failed save the name is asked again; ESC there gives up, and the
// old catalogue is still complete under its name, with no backup made.
TEST_F(RunTest, FailedSaveAsksForTheNameAgain) {
  host.memfiles.writelimit = 0;
  host.memfiles.written = 0;
  EXPECT_EQ(run("d:x.dir\r" + pass("notes.txt", true, false, "") + "n\r \x1b"), 0);
  EXPECT_EQ(count("Error writing file"), 1u);
  EXPECT_EQ(count("Name of output file (default D:X.DIR):"), 2u);
  EXPECT_EQ(dir.read("X.DIR"), catalogue(Original));
  EXPECT_FALSE(dir.read("X.BAK").has_value());
  EXPECT_TRUE(cat.unsaved);
}

/// A clock whose seconds advance every fifth reading.
struct TickingHost : MemoryHost {
  DateTime now() override {
    DateTime t = clock;
    t.second = (readings++ / 5) % 60;
    return t;
  }
  int readings = 0;
};

TEST(BannerPauseTest, StopsWhenTheSecondsTookEnoughValues) {
  for (int changes : {2, 4}) {
    SCOPED_TRACE(changes);
    TickingHost host;
    bannerpause(host, changes);
    // The first reading counts; each further value comes five readings on.
    EXPECT_EQ(host.readings, 5 * (changes - 1) + 1);
  }
}

// DLRNOTES waits for four changes of the seconds when DLRICNF is set and for
// two when it is not, the other way round from DLRLIST.
TEST(BannerPauseTest, DlrnotesPausesLongerWithDlricnf) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named);
    TickingHost host;
    host.memfiles.putdirectory("/D:");
    if (named) host.env["DLRICNF"] = "D:DISKLORE.CNF";
    Notes notes(host);
    // No keys: the run ends at the first question after the pause.
    EXPECT_THROW(runnotes(notes), FakeExit);
    EXPECT_EQ(host.readings, named ? 16 : 6);
  }
}

}  // namespace
}  // namespace dlr
