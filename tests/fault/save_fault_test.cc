// savecatalogue on a disk that fills at every byte of the new catalogue:
// each time "Error writing file" is told, the catalogue stays unsaved and
// the previous file and its .BAK survive as they were, no .BAK is made of
// the previous file when there was none, and no partial file is left
// behind.

#include "dlrnotes/save.h"
#include "tests/support/faulttest.h"

namespace dlr {
namespace {

constexpr std::string_view Work = R"(
disk WORK total=362496 free=1024 date=03/27/88 boot=Y
subdir \UTIL
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
file TOOLS.ARC dir=\UTIL size=40000 label=tools
file GREP.EXE member=tools size=9000 comment="Finds text"
disk SPARE
file DATA.TXT category=OLD
)";

struct SaveFault : FaultTest {
  /// The save the user answers: Enter for the default name, then Y to
  /// overwrite (backups off) and a key for the message.
  SaveResult save() {
    keys(cfg.makeBakFiles ? "\rk" : "\ryk");
    return savecatalogue(con, cat, cfg);
  }

  /// With backups on or off, and an older .BAK beside the file or none.
  void everybyte(bool backups, bool olderBackup);

  Catalogue cat;
};

void SaveFault::everybyte(bool backups, bool olderBackup) {
  cfg.makeBakFiles = backups;
  const std::string old = catalogue(Work);
  dir.write("X.DIR", old);
  loadandchange(con, cat, "D:X.DIR");
  // The new file as a roomy disk gets it.
  ASSERT_EQ(save(), SaveResult::Saved);
  const std::optional<std::string> full = dir.read("X.DIR");
  ASSERT_TRUE(full && *full != old);
  const std::vector<std::string> before =
      olderBackup ? std::vector<std::string>{"X.BAK", "X.DIR"} : std::vector<std::string>{"X.DIR"};

  for (size_t limit = 0; limit < full->size(); ++limit) {
    SCOPED_TRACE(limit);
    host.memfiles.remove(dir.path("X.DIR"));
    host.memfiles.remove(dir.path("X.BAK"));
    dir.write("X.DIR", old);
    if (olderBackup) dir.write("X.BAK", "an older backup");
    ASSERT_EQ(names(), before);
    cat.unsaved = true;
    fillafter(limit);
    EXPECT_EQ(save(), SaveResult::Failed);
    EXPECT_TRUE(shows("Error writing file - hit any key")) << host.screen.textbytes;
    EXPECT_TRUE(cat.unsaved);
    EXPECT_EQ(dir.read("X.DIR"), old);
    if (olderBackup) {
      EXPECT_EQ(dir.read("X.BAK"), "an older backup");
    }
    EXPECT_EQ(names(), before);
    if (HasFailure()) break;
  }
}

TEST_F(SaveFault, FullDiskAtEveryByteWithBackupsLeavesTheOldFileAndItsBackup) {
  everybyte(true, true);
}

TEST_F(SaveFault, FullDiskAtEveryByteWithBackupsMakesNoBackupOfTheOldFile) {
  everybyte(true, false);
}

TEST_F(SaveFault, FullDiskAtEveryByteWithoutBackupsLeavesTheOldFile) { everybyte(false, false); }

}  // namespace
}  // namespace dlr
