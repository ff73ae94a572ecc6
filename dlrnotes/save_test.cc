/*
 * Runs the save dialogue from scripted keys against a fake host and checks the screen text, the
 * files left in the directory and the catalogue's flags. Most cases load a catalogue built from
 * the Work description as D:X.DIR, call the save helper and compare the files' bytes with those
 * from before. Failures are provoked through switches of the memory host, or through real file
 * modes and folders for SaveDiskTest. In the key scripts "\r" ends the name answer, alone it takes
 * the default, and a trailing space answers "hit any key".
 */
#include "dlrnotes/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/notestest.h"

namespace dlr {
namespace {

// The disk comment takes file record 0, so COMMAND.COM is cat.files[1]. GREP.EXE is tied to
// TOOLS.ARC by the label "tools". The tests edit this text by searching for substrings, so a
// change here must keep those they look for.
constexpr std::string_view Work = R"(
disk WORK total=362496 free=1024 date=03/27/88 boot=Y
subdir \UTIL
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00 nametail=X
file TOOLS.ARC dir=\UTIL size=40000 label=tools
file GREP.EXE member=tools size=9000 comment="Finds text"
disk SPARE
file DATA.TXT category=OLD
)";

/// The save on a host of type H.
template <class H>
struct SaveOn : NotesOn<H> {
  // The check that the script was used up catches a prompt that was expected but never came. The
  // this-> is required because the base class depends on H.
  SaveResult save(const std::string& script) {
    this->keys(script);
    SaveResult r = savecatalogue(this->con, this->cat, this->cfg);
    EXPECT_TRUE(this->allkeysread());
    return r;
  }
};

using SaveTest = SaveOn<MemoryHost>;
// Unwritable modes, as the host has them: the real disk.
using SaveDiskTest = SaveOn<FakeHost>;

TEST_F(SaveTest, UnchangedCatalogueIsWrittenBackByteForByte) {
  const std::string old = catalogue(Work);
  load(old);
  // Set by hand, since nothing was edited, to show that the save clears it.
  cat.unsaved = true;
  EXPECT_EQ(save("\r"), SaveResult::Saved);
  EXPECT_EQ(dir.read("X.DIR"), old);
  EXPECT_EQ(dir.read("X.BAK"), old);
  EXPECT_FALSE(cat.unsaved);
  EXPECT_TRUE(cat.loaded);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.BAK", "X.DIR"}));
}

TEST_F(SaveTest, BackupsOnReplaceTheOldBackupWithTheOldFile) {
  load(catalogue(Work));
  dir.write("X.BAK", "older backup");
  const std::string old = *dir.read("X.DIR");
  // The edit makes old and new contents differ, so the checks below can tell which of them ended
  // up in X.BAK.
  cat.files[1].comment = "Shell";  // COMMAND.COM
  cat.unsaved = true;
  EXPECT_EQ(save("\r"), SaveResult::Saved);
  EXPECT_EQ(shown(),
            "\nName of output file (default D:X.DIR):\n\n"
            "Erasing old .BAK file\n"
            "Old file renamed D:X.BAK\n"
            "\nSaving to file D:X.DIR...\n"
            "Ready\n");
  EXPECT_EQ(dir.read("X.BAK"), old);
  std::string withComment(Work);
  // The 10 is the length of "nametail=X", which stands only on COMMAND.COM's line. The expected
  // file is built from the edited description rather than from the saved bytes.
  withComment.replace(withComment.find("nametail=X"), 10, "nametail=X comment=Shell");
  EXPECT_EQ(dir.read("X.DIR"), catalogue(withComment));
  EXPECT_FALSE(cat.unsaved);
}

TEST_F(SaveTest, ANewNameIsCompletedFromTheDefaultAndNeedsNoBackup) {
  load(catalogue(Work));
  // The answer has a drive but no extension, so .DIR comes from the default, and the name is
  // upper-cased. No D:NEW.DIR exists yet, hence neither a question nor a "renamed" line.
  EXPECT_EQ(save("d:new\r"), SaveResult::Saved);
  EXPECT_EQ(cat.fileName, "D:NEW.DIR");
  EXPECT_EQ(dir.read("NEW.DIR"), dir.read("X.DIR"));
  EXPECT_EQ(shown().find("renamed"), std::string::npos);
  EXPECT_EQ(names(), (std::vector<std::string>{"NEW.DIR", "X.DIR"}));
}

TEST_F(SaveTest, BackupNameReplacesOnlyTheExtension) {
  EXPECT_EQ(backupname("B:\\CAT\\X"), "B:\\CAT\\X.BAK");
  EXPECT_EQ(backupname("B:\\CAT\\X.DIR"), "B:\\CAT\\X.BAK");
  // A dot in a directory name must not be taken for the start of the extension. The next case has
  // an empty extension, where the final dot is not doubled.
  EXPECT_EQ(backupname("A:\\DATA.V2\\CAT.DIR"), "A:\\DATA.V2\\CAT.BAK");
  EXPECT_EQ(backupname("X."), "X.BAK");
}

TEST_F(SaveTest, BackupExtensionIsRefusedWhileBackupsAreOn) {
  const std::string old = catalogue(Work);
  load(old);
  dir.write("X.BAK", "backup");
  // A typed name is upper-cased; one from DLRIDIR keeps its case and names
  // the same file.
  for (const char* given : {"D:X.BAK", "D:x.bak"}) {
    SCOPED_TRACE(given);
    host.screen.bytes.clear();
    // Put straight into the catalogue and then accepted as the default, which is how the
    // lower-case form gets past the upper-casing of typed answers.
    cat.fileName = given;
    EXPECT_EQ(save("\r "), SaveResult::Failed);
    EXPECT_NE(shown().find(
                  "You don't really want to use .BAK as the file extension do you? - hit any key"),
              std::string::npos)
        << shown();
    EXPECT_EQ(dir.read("X.BAK"), "backup");
    EXPECT_EQ(dir.read("X.DIR"), old);
  }
  // With backups off it is just a name.
  cfg.makeBakFiles = 0;
  // X.BAK exists here, so the Y answers the overwrite question that comes with backups off.
  EXPECT_EQ(save("D:X.BAK\rY"), SaveResult::Saved);
  EXPECT_EQ(dir.read("X.BAK"), old);
}

TEST_F(SaveTest, BackupsOffAskBeforeOverwriting) {
  cfg.makeBakFiles = 0;
  const std::string old = catalogue(Work);
  load(old);
  cat.files[0].comment = "Shell";
  cat.unsaved = true;
  // Return takes the default name, N declines the overwriting and the space dismisses "Database
  // not saved".
  EXPECT_EQ(save("\rN "), SaveResult::Failed);
  EXPECT_NE(shown().find("D:X.DIR already exists, OK to overwrite it (Y/N)? "), std::string::npos)
      << shown();
  // "Database not saved" comes without a beep.
  EXPECT_NE(shown().find("Database not saved - hit any key"), std::string::npos) << shown();
  EXPECT_EQ(host.screen.bytes.find('\a'), std::string::npos);
  EXPECT_EQ(dir.read("X.DIR"), old);
  EXPECT_TRUE(cat.unsaved);

  // The same edit is saved on the second try, with a lower-case y accepted as yes. No X.BAK may
  // appear, as backups are off.
  EXPECT_EQ(save("\ry"), SaveResult::Saved);
  EXPECT_NE(dir.read("X.DIR"), old);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR"}));
}

TEST_F(SaveTest, ReleaseOneCatalogueIsSavedInTheCurrentLayout) {
  std::string description = "version 1.10\n" + std::string(Work);
  // Release-1 files have no categories.
  for (const char* category : {" category=BACKUP", " category=OLD"})
    description.erase(description.find(category), std::string_view(category).size());
  load(catalogue(description));
  EXPECT_EQ(save("d:out\r"), SaveResult::Saved);
  // Drops the "version 1.10" line, so the expected bytes are built in the layout used when no
  // version is named.
  std::string current = description.substr(description.find('\n') + 1);
  std::optional<std::string> saved = dir.read("OUT.DIR");
  EXPECT_EQ(saved, catalogue(current));
  ASSERT_TRUE(saved);
  // "DISKLORE\n" is 9 characters and "3.32\n" is 5, together the 14 compared.
  EXPECT_EQ(saved->substr(0, 14), "DISKLORE\n3.32\n");
}

TEST_F(SaveTest, EscAtTheNamePromptChangesNothing) {
  const std::string old = catalogue(Work);
  load(old);
  cat.unsaved = true;
  // ESC comes in the middle of the answer, so the letters typed before it must not lead to a file.
  EXPECT_EQ(save("d:oth\x1b"), SaveResult::Aborted);
  EXPECT_TRUE(cat.unsaved);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR"}));
  EXPECT_NE(shown().find("*** Command aborted ***"), std::string::npos);
}

TEST_F(SaveTest, BlankInTheNameIsRefused) {
  load(catalogue(Work));
  EXPECT_EQ(save("d:a b\r "), SaveResult::Failed);
  EXPECT_NE(shown().find("You don't really want a blank in the middle\nof the file name do you?"),
            std::string::npos);
  // The name given stays the default of the next save.
  EXPECT_EQ(cat.fileName, "D:A B.DIR");
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR"}));
}

// A full disk while the new file is written: tests/fault/save_fault_test.cc,
// at every byte of the new file.

TEST_F(SaveTest, FailedRenameKeepsTheOldFileAndSavesNothing) {
  const std::string old = catalogue(Work);
  load(old);
  // With backups on, a failing rename is reported as the old file's rename to .BAK. The directory
  // listing also shows that no temporary file stays behind.
  host.memfiles.failrename = true;
  EXPECT_EQ(save("\r "), SaveResult::Failed);
  EXPECT_NE(shown().find("Unable to rename D:X.DIR as D:X.BAK, new file not saved"),
            std::string::npos)
      << shown();
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR"}));
  EXPECT_EQ(dir.read("X.DIR"), old);
}

TEST_F(SaveTest, FailedFinalRenameIsAClosingErrorAndKeepsTheTarget) {
  cfg.makeBakFiles = 0;
  const std::string old = catalogue(Work);
  load(old);
  cat.unsaved = true;
  // The same switch with backups off: no .BAK is wanted, so the failure is that of moving the new
  // file onto its target, told as a closing error.
  host.memfiles.failrename = true;
  EXPECT_EQ(save("\ry "), SaveResult::Failed);
  EXPECT_NE(shown().find("Error closing file"), std::string::npos) << shown();
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR"}));
  EXPECT_EQ(dir.read("X.DIR"), old);
  EXPECT_TRUE(cat.unsaved);
}

// Refusals come where the dialogue has them, before "Saving to file", and
// leave the file and its .BAK as they were.
TEST_F(SaveDiskTest, RefusedSavesChangeNothing) {
  const std::string old = catalogue(Work);
  struct Case {
    const char* what;
    std::function<void()> setup;
    const char* message;
  } cases[] = {
      {"read-only file", [&] { chmod(dir.path("X.DIR").c_str(), 0444); },
       "Unable to open file D:X.DIR for output - hit any key"},
      {"a folder as .BAK", [&] { std::filesystem::create_directory(dir.path("X.BAK")); },
       "Unable to erase old .BAK file, new file not saved - hit any key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(old);
    c.setup();
    // Listed after the setup, so that the folder X.BAK counts as part of the state to be
    // preserved.
    const std::vector<std::string> before = names();
    cat.unsaved = true;
    EXPECT_EQ(save("\r "), SaveResult::Failed);
    EXPECT_TRUE(shows(c.message)) << shown();
    EXPECT_FALSE(shows("Saving to file")) << shown();
    EXPECT_FALSE(shows("Old file renamed")) << shown();
    EXPECT_EQ(names(), before);
    EXPECT_EQ(dir.read("X.DIR"), old);
    EXPECT_TRUE(cat.unsaved);
    // Undoes both setups whichever case ran, so the next round can load X.DIR again; removing an
    // X.BAK that isn't there does no harm.
    chmod(dir.path("X.DIR").c_str(), 0644);
    std::filesystem::remove(dir.path("X.BAK"));
  }
}

// A catalogue name that is a link: the file it names is replaced, and its
// .BAK goes beside that file, under that file's name.
TEST_F(SaveTest, LinkedCatalogueIsSavedWhereItIsWithItsBackupBesideIt) {
  const std::string old = catalogue(Work);
  host.memfiles.putdirectory(dir.path("data"));
  // The link's target is relative to the directory the link is in.
  host.memfiles.putlink(dir.path("X.DIR"), "data/MAIN.DIR");
  load(old);  // written through the link
  ASSERT_EQ(dir.read("data/MAIN.DIR"), old);
  cat.files[1].comment = "Shell";
  EXPECT_EQ(save("\r"), SaveResult::Saved);
  // The backup is announced by the path of the linked file, not as D:X.BAK, because its name is
  // derived from the link's target.
  EXPECT_TRUE(shows("Old file renamed " + dir.path("data/MAIN.BAK") + "\n")) << shown();
  // X.DIR must still be a link: replacing the link itself would leave MAIN.DIR with the old data.
  EXPECT_TRUE(host.memfiles.readsymlink(dir.path("X.DIR")));
  EXPECT_EQ(dir.read("data/MAIN.BAK"), old);
  EXPECT_NE(dir.read("data/MAIN.DIR"), old);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.DIR", "data"}));
}

TEST_F(SaveTest, WithoutHardLinksTheOldFileStillBecomesTheBackup) {
  const std::string old = catalogue(Work);
  load(old);
  dir.write("X.BAK", "older backup");
  // Takes hard links away from the host; screen text and resulting files must match those of a
  // save that has them.
  host.memfiles.links = false;
  cat.files[1].comment = "Shell";
  EXPECT_EQ(save("\r"), SaveResult::Saved);
  EXPECT_TRUE(shows("Erasing old .BAK file\nOld file renamed D:X.BAK\n")) << shown();
  EXPECT_EQ(dir.read("X.BAK"), old);
  EXPECT_NE(dir.read("X.DIR"), old);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.BAK", "X.DIR"}));
}

TEST_F(SaveTest, UnopenableOutputIsReported) {
  load(catalogue(Work));
  // The directory of the output does not exist.
  EXPECT_EQ(save("d:\\none\\x.dir\r "), SaveResult::Failed);
  EXPECT_NE(shown().find("Unable to open file D:\\NONE\\X.DIR for output"), std::string::npos)
      << shown();
}

TEST_F(SaveTest, ReadyCheckAsksUntilTheUserGivesUp) {
  host.memfiles.drives['B'] = DriveState::CriticalError;
  // y retries once against the still failing drive and N gives up, so the question appears twice.
  keys("yN");
  EXPECT_EQ(readychk(con, "b:\\CAT.DIR"), 1);
  const std::string question =
      "\a\nDOS error 8002h reading drive B:, is disk properly inserted?\n"
      "Hit Y to retry, N to cancel operation: ";
  EXPECT_EQ(shown(), question + "Y\n" + question + "N\n");

  host.screen.bytes.clear();
  // Neither call may print anything. The name without a drive letter stands for drive C:, which is
  // readable here too.
  EXPECT_EQ(readychk(con, "D:CAT.DIR"), 0);
  EXPECT_EQ(readychk(con, "CAT.DIR"), 0);
  EXPECT_EQ(shown(), "");
}

TEST_F(SaveTest, ReadyCheckWithoutMemoryForTheSectorBuffer) {
  // Less than the 1024 bytes readychk asks for. Drive D: itself is readable, so the 1 can only
  // come from the memory test.
  host.memory = 1000;
  keys(" ");
  EXPECT_EQ(readychk(con, "D:CAT.DIR"), 1);
  EXPECT_NE(shown().find("Out of memory in readychk - hit any key"), std::string::npos);
}

TEST_F(SaveTest, UndoneSaveAsksForTheNameAgainUntilSavedOrEsc) {
  load(catalogue(Work));
  cat.unsaved = true;
  host.memfiles.drives['B'] = DriveState::CriticalError;
  // Drive B given up, then the default (still B:) changed to drive D.
  keys("b:\rnD:\r");
  EXPECT_TRUE(savecatalogueuntildone(con, cat, cfg));
  EXPECT_NE(shown().find("Name of output file (default B:X.DIR):"), std::string::npos) << shown();
  EXPECT_EQ(cat.fileName, "D:X.DIR");
  EXPECT_FALSE(cat.unsaved);
  EXPECT_TRUE(dir.read("X.BAK").has_value());

  cat.unsaved = true;
  host.screen.bytes.clear();
  keys("b:\rn\x1b");
  EXPECT_FALSE(savecatalogueuntildone(con, cat, cfg));
  EXPECT_TRUE(cat.unsaved);
  // All five keys were read: b, colon, Return, n and ESC. The ESC therefore reached a second name
  // prompt.
  EXPECT_EQ(host.keys.pos, 5u);
}

}  // namespace
}  // namespace dlr
