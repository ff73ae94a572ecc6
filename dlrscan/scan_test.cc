// Whole runs of DLRSCAN on the fake command host: images made by mtools,
// folders on the test's disk, catalogues written by the fixture tool, and
// the catalogue read back through the loader.
#include "dlrscan/scan.h"

#include "common/platform/cp437.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/platform/fake_host.h"
#include "tests/support/diskimages.h"
#include "tests/support/fixtures.h"

namespace dlr {
namespace {

namespace fs = std::filesystem;
using images::q;

constexpr uint16_t Today = images::fatdate(2026, 12, 25);

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    host.env["DLRICNF"] = dir.path("DISKLORE.CNF");
    cat = dir.path("CAT.DIR");
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    images::sh(dir.dir, "arc asw T.ARC A.TXT B.DOC >/dev/null");
  }

  /// Runs dlrscan with the arguments; its exit status.
  int run(const std::vector<std::string>& args) {
    host.out.data.clear();
    host.err.data.clear();
    try {
      return scanmain(host, args);
    } catch (const FakeExit& e) {
      return 100 + e.status;
    }
  }

  /// A 1.44M image made by mtools: label (none when empty), then commands
  /// on it ("mcopy -m -i IMG ...", IMG standing for the image).
  void image(const std::string& name, const std::string& label, const std::string& commands = "") {
    std::string c = "mformat -C -i " + q(name) + " -f 1440 " + (label.empty() ? "" : "-v " + label) + " ::";
    if (!commands.empty()) {
      std::string rest = commands;
      for (size_t at; (at = rest.find("IMG")) != std::string::npos;) rest.replace(at, 3, q(name));
      c += " && " + rest;
    }
    images::sh(dir.dir, c);
  }

  /// The catalogue file read back; the test fails unless it loads whole.
  Catalogue load(const std::string& path) {
    Catalogue c;
    readfixture(c, host, images::readbytes(path), 1000, path);
    return c;
  }

  /// Every file record as "VOLUME \PATH\NAME.EXT", an .ARC member as
  /// "VOLUME \PATH\ARC.ARC|NAME.EXT", a comment record as "VOLUME disk" or
  /// "VOLUME dir \PATH"; then " #comment" and " @category" when present.
  std::vector<std::string> render(const Catalogue& c) {
    std::vector<std::string> out;
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    auto path = [&](uint16_t s) -> std::string {
      if (s == 0) return "";
      return s < c.numSubdirs ? c.subdirs[s].path : "<bad subdir>";
    };
    auto nameof = [](const FileBlock& b) { return b.ext().empty() ? b.name() : b.name() + "." + b.ext(); };
    for (uint16_t n = 0; n < c.numFiles; ++n) {
      const FileEntry& f = c.files[n];
      std::string line = trim(volumename(c, filedisk(c, n))) + " ";
      if (f.isCommentEntry())
        line += f.parent() == 0 ? "disk" : "dir " + path(f.parent());
      else if (f.block.isArcMember())
        line += f.parent() < c.numFiles ? path(filesubdir(c, n)) + "\\" + nameof(c.files[f.parent()].block) + "|" +
                                              nameof(f.block)
                                        : "<bad arc>";
      else
        line += path(f.parent()) + "\\" + nameof(f.block);
      if (f.comment) line += " #" + *f.comment;
      if (f.category) line += " @" + *f.category;
      out.push_back(line);
    }
    return out;
  }

  std::vector<std::string> subdirsof(const Catalogue& c) {
    std::vector<std::string> out;
    for (uint16_t s = 0; s < c.numSubdirs; ++s) out.push_back(std::to_string(c.subdirs[s].disk) + " " + c.subdirs[s].path);
    return out;
  }

  /// A configuration file with these limits, backups and .ARC members on
  /// or off.
  void configure(uint16_t disks, uint16_t subdirs, uint16_t files, bool backups = true, bool members = true) {
    writeconfig(dir.path("DISKLORE.CNF"), [&](Config& cfg, Console&) {
      cfg.maxDisks = disks;
      cfg.maxSubdirs = subdirs;
      cfg.maxFiles = files;
      cfg.makeBakFiles = backups;
      cfg.extractArc = members;
    });
  }

  std::vector<std::string> names() const { return dir.names(); }

  TempDir dir;
  FakeCommandHost host;
  std::string cat;
};

TEST_F(ScanTest, ThreeImagesMakeANewCatalogue) {
  image("games1.img", "GAMES", "mmd -i IMG ::ARCADE ::ARCADE/OLD && mcopy -m -i IMG T.ARC ::ARCADE");
  image("letters.ima", "", "mcopy -m -i IMG README.TXT ::");
  images::sh(dir.dir, "mkfs.fat -C -F 16 -n BIGDISK big.img 16384 >/dev/null && mcopy -m -i big.img A.TXT ::");
  ASSERT_EQ(run({"-c", cat, dir.path("games1.img"), dir.path("letters.ima"), dir.path("big.img")}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "");

  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 3);
  EXPECT_EQ(c.disks[0].name, "GAMES      ");
  EXPECT_EQ(c.disks[1].name, "LETTERS    ");  // no label: the image's name
  EXPECT_EQ(c.disks[2].name, "BIGDISK    ");
  EXPECT_EQ(subdirsof(c), (std::vector<std::string>{"0 Root", "0 \\ARCADE", "0 \\ARCADE\\OLD"}));
  EXPECT_EQ(render(c), (std::vector<std::string>{"GAMES \\ARCADE\\T.ARC", "GAMES \\ARCADE\\T.ARC|A.TXT",
                                                 "GAMES \\ARCADE\\T.ARC|B.DOC", "LETTERS \\README.TXT",
                                                 "BIGDISK \\A.TXT"}));
  const DiskEntry& g = c.disks[0];
  EXPECT_EQ(g.totalBytes(), 1457664u);
  EXPECT_EQ(g.freeBytes(), images::mdirfree(dir.dir, "games1.img"));
  EXPECT_EQ(g.fileCount(), 1);
  EXPECT_EQ(g.subdirCount(), 2);
  EXPECT_EQ(g.dateIndexed(), Today);
  EXPECT_EQ(g.bootable(), 'N');
  const FileEntry& member = c.files[1];
  EXPECT_EQ(member.date(), images::fatdate(1987, 5, 6));
  EXPECT_EQ(member.time(), images::fattime(7, 8, 8));
  EXPECT_EQ(member.size(), 36u);

  const std::string free0 = std::to_string(g.freeBytes()), free1 = std::to_string(c.disks[1].freeBytes());
  EXPECT_EQ(host.out.data,
            "GAMES        total 1457664  free " + free0 + "  files 1  subdirectories 2  ARC members 2\n"
            "LETTERS      total 1457664  free " + free1 + "  files 1  subdirectories 0  ARC members 0\n"
            "BIGDISK      total " + std::to_string(c.disks[2].totalBytes()) + "  free " +
                std::to_string(c.disks[2].freeBytes()) + "  files 1  subdirectories 0  ARC members 0\n");
  // A new catalogue has no backup, and no temporary file is left.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "README.TXT", "T.ARC", "big.img",
                                               "games1.img", "letters.ima"}));
}

const char* const Existing = R"(
disk FIRST total=1000 free=0
subdir \OLD label=o1
file A.TXT dir=o1 nametail=XY
disk WORK
diskcomment "Work disk" category=Business
subdir \GAMES label=g
subdir \GONE label=gone
dircomment g "The games"
dircomment gone "Old stuff"
file README.TXT comment="Read me" category=Docs
file T.ARC dir=g label=t
file A.TXT member=t comment="member text"
file OLDFILE.TXT comment="was here"
disk LAST
subdir \LASTDIR label=l
file Z.ARC dir=l label=z
file Y.TXT member=z comment="last member"
file X.TXT dir=l comment="last file"
)";

TEST_F(ScanTest, NewDisksGoAfterTheOldOnesWhoseRecordsStayAsTheyWere) {
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("new.img", "EXTRA", "mmd -i IMG ::SUB && mcopy -m -i IMG README.TXT ::SUB");
  ASSERT_EQ(run({"--catalogue=" + cat, dir.path("new.img")}), 0) << host.err.data;
  std::string after = images::readbytes(cat);
  // The old records are the same bytes; only the counts of the header grew.
  Catalogue old = load(dir.path("CAT.BAK")), c = load(cat);
  EXPECT_EQ(images::readbytes(dir.path("CAT.BAK")), before);
  ASSERT_EQ(c.numDisks, 4);
  for (uint16_t f = 0; f < old.numFiles; ++f) EXPECT_EQ(c.files[f].block.bytes, old.files[f].block.bytes) << f;
  EXPECT_EQ(subdirsof(c).back(), "3 \\SUB");
  EXPECT_EQ(render(c).back(), "EXTRA \\SUB\\README.TXT");
  EXPECT_EQ(c.files[c.numFiles - 1].parent(), c.numSubdirs - 1);
}

TEST_F(ScanTest, ReplaceCataloguesTheDiskInItsPlaceAndKeepsTheUsersTexts) {
  images::writebytes(cat, catalogue(Existing));
  image("work.img", "WORK",
        "mcopy -m -i IMG README.TXT :: && mmd -i IMG ::GAMES ::NEW && mcopy -m -i IMG T.ARC ::GAMES && "
        "mcopy -m -i IMG A.TXT ::NEW");
  ASSERT_EQ(run({"--replace", "-c", cat, dir.path("work.img")}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("work.img") +
                               ": 2 comments or categories of files and subdirectories no longer on the disk are not kept\n");
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 3);
  EXPECT_EQ(c.disks[1].name, "WORK       ");
  EXPECT_EQ(c.disks[1].dateIndexed(), Today);
  EXPECT_EQ(subdirsof(c),
            (std::vector<std::string>{"0 Root", "0 \\OLD", "1 \\GAMES", "1 \\NEW", "2 \\LASTDIR"}));
  EXPECT_EQ(render(c), (std::vector<std::string>{
                           "FIRST \\OLD\\A.TXT",
                           "WORK disk #Work disk @Business",
                           "WORK dir \\GAMES #The games",
                           "WORK \\README.TXT #Read me @Docs",
                           "WORK \\GAMES\\T.ARC",
                           "WORK \\GAMES\\T.ARC|A.TXT #member text",
                           "WORK \\GAMES\\T.ARC|B.DOC",
                           "WORK \\NEW\\A.TXT",
                           "LAST \\LASTDIR\\Z.ARC",
                           "LAST \\LASTDIR\\Z.ARC|Y.TXT #last member",
                           "LAST \\LASTDIR\\X.TXT #last file",
                       }));
  EXPECT_EQ(c.files[0].block.bytes[3], 'Y');  // the bytes after a name's end stay
  EXPECT_EQ(host.out.data.substr(0, 12), "WORK        ");
  EXPECT_NE(host.out.data.find("(replaced)"), std::string::npos);
}

TEST_F(ScanTest, DuplicateNameWithoutReplaceIsAddedAndWarnedAbout) {
  images::writebytes(cat, catalogue(Existing));
  image("work.img", "WORK");
  ASSERT_EQ(run({"-c", cat, "-q", dir.path("work.img")}), 0);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("work.img") +
                               ": duplicate volume name WORK (--replace catalogues a disk again in its place)\n");
  EXPECT_EQ(host.out.data, "");  // --quiet
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 4);
  EXPECT_EQ(c.disks[3].name, "WORK       ");
}

TEST_F(ScanTest, AScanPastTheLimitsChangesNothingAndSaysByHowMuch) {
  configure(3, 10, 12);
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT A.TXT ::");
  image("two.img", "TWO", "mcopy -m -i IMG T.ARC ::");
  ASSERT_EQ(run({"-c", cat, dir.path("one.img"), dir.path("two.img")}), 1);
  const std::string cnf = dir.path("DISKLORE.CNF");
  EXPECT_EQ(host.err.data,
            "dlrscan: " + cat + ": not changed: it would hold 5 disks, 2 more than its limit of 3 (maxDisks in " +
                cnf + ")\ndlrscan: " + cat +
                ": not changed: it would hold 16 files (.ARC members and comment entries included), 4 more than its"
                " limit of 12 (maxFiles in " + cnf + ")\n");
  EXPECT_EQ(host.out.data, "");
  EXPECT_EQ(images::readbytes(cat), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "DISKLORE.CNF", "README.TXT", "T.ARC",
                                               "one.img", "two.img"}));
}

TEST_F(ScanTest, TheConfigurationsArcSwitchAndTheOptionsDecideWhetherMembersAreListed) {
  // An image and a folder, each with T.ARC (two members) and README.TXT.
  image("games.img", "GAMES", "mcopy -m -i IMG README.TXT T.ARC ::");
  const std::string folder = dir.path("FOLDER");
  fs::create_directories(folder);
  fs::copy_file(dir.path("T.ARC"), folder + "/T.ARC");
  fs::copy_file(dir.path("README.TXT"), folder + "/README.TXT");
  const std::string cnf = dir.path("DISKLORE.CNF");
  const std::vector<std::string> listed = {"GAMES \\README.TXT",  "GAMES \\T.ARC",      "GAMES \\T.ARC|A.TXT",
                                           "GAMES \\T.ARC|B.DOC", "FOLDER \\README.TXT", "FOLDER \\T.ARC",
                                           "FOLDER \\T.ARC|A.TXT", "FOLDER \\T.ARC|B.DOC"};
  const std::vector<std::string> unlisted = {"GAMES \\README.TXT", "GAMES \\T.ARC", "FOLDER \\README.TXT",
                                             "FOLDER \\T.ARC"};
  enum class File { None, On, Off, Damaged };
  struct Case {
    File config;
    std::vector<std::string> options;
    bool members;
    std::string why;  // the summary lines' note when members were left out
  } cases[] = {
      {File::None, {}, true, ""},
      {File::On, {}, true, ""},
      {File::Off, {}, false, "extractArc off in " + cnf},
      {File::Off, {"--arc"}, true, ""},
      {File::On, {"--no-arc"}, false, "--no-arc"},
      {File::None, {"--no-arc"}, false, "--no-arc"},
      {File::Off, {"--no-arc", "--arc"}, true, ""},  // the last one counts
      {File::Damaged, {}, true, ""},                   // the defaults are used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + " config " + std::to_string(static_cast<int>(c.config)));
    fs::remove(cat);
    fs::remove(cnf);
    if (c.config == File::On || c.config == File::Off) configure(100, 100, 100, true, c.config == File::On);
    if (c.config == File::Damaged) images::writebytes(cnf, "DLRconfig\nAB");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-c", cat, dir.path("games.img"), folder});
    ASSERT_EQ(run(args), 0) << host.err.data;
    EXPECT_EQ(host.err.data, c.config == File::Damaged ? "dlrscan: " + cnf + ": damaged configuration file; the "
                                                                             "defaults are used\n"
                                                       : "");
    Catalogue loaded = load(cat);
    EXPECT_EQ(render(loaded), c.members ? listed : unlisted);
    // The archive is a file of the disk either way.
    EXPECT_EQ(loaded.disks[0].fileCount(), 2);
    const std::string note = c.members ? "" : " (2 left out: " + c.why + ")";
    EXPECT_NE(host.out.data.find("files 2  subdirectories 0  ARC members " + std::string(c.members ? "2" : "0") +
                                 note + "\nFOLDER"),
              std::string::npos)
        << host.out.data;
    EXPECT_TRUE(host.out.data.ends_with("ARC members " + std::string(c.members ? "2" : "0") + note + "\n"))
        << host.out.data;
  }
}

TEST_F(ScanTest, MembersLeftOutCountAgainstNoLimitAndADamagedArchiveIsNotTold) {
  // Three files: README.TXT, T.ARC and the archive cut short, whose members
  // before the damage would be listed with a warning.
  images::sh(dir.dir, "head -c 100 T.ARC > CUT.ARC");
  image("games.img", "GAMES", "mcopy -m -i IMG README.TXT T.ARC CUT.ARC ::");
  configure(10, 10, 3, true, false);
  ASSERT_EQ(run({"-c", cat, dir.path("games.img")}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "");
  EXPECT_EQ(render(load(cat)), (std::vector<std::string>{"GAMES \\README.TXT", "GAMES \\T.ARC", "GAMES \\CUT.ARC"}));
  EXPECT_NE(host.out.data.find("ARC members 0 (3 left out: extractArc off in "), std::string::npos) << host.out.data;
  // Listed, the members pass the limit of 3 files.
  fs::remove(cat);
  EXPECT_EQ(run({"--arc", "-c", cat, dir.path("games.img")}), 1);
  EXPECT_NE(host.err.data.find("not changed: it would hold 6 files"), std::string::npos) << host.err.data;
}

TEST_F(ScanTest, SourcesThatCannotBeReadAreToldAndTheOthersAdded) {
  image("good.img", "GOOD", "mcopy -m -i IMG README.TXT ::");
  images::writebytes(dir.path("text.img"), "not a disk image\n");
  images::sh(dir.dir, "head -c 100000 good.img > cut.img");
  host.sources.unreadable[dir.path("locked.img")] = "Permission denied";
  images::writebytes(dir.path("locked.img"), "");
  ASSERT_EQ(run({"-c", cat, dir.path("missing.img"), dir.path("text.img"), dir.path("cut.img"),
                 dir.path("locked.img"), dir.path("good.img")}),
            1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + dir.path("missing.img") + ": No such file or directory\n"
            "dlrscan: " + dir.path("text.img") + ": not a FAT12 or FAT16 disk image (too short)\n"
            "dlrscan: " + dir.path("cut.img") +
                ": the image is cut short: 100000 of the 1474560 bytes of its file system are there\n"
            "dlrscan: " + dir.path("locked.img") + ": Permission denied\n");
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "GOOD       ");
  // Nothing is written when no source could be read.
  fs::remove(cat);
  EXPECT_EQ(run({"-c", cat, dir.path("text.img")}), 1);
  EXPECT_FALSE(fs::exists(cat));
}

TEST_F(ScanTest, ADamagedCatalogueIsLeftAsItIs) {
  const std::string damaged = catalogue(std::string(Existing) + "truncate file=3\n");
  images::writebytes(cat, damaged);
  image("one.img", "ONE");
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data.substr(0, host.err.data.find('\n')),
            "dlrscan: " + cat + ": Error reading database, nv, ns, nf = 2, 4, 3.");
  EXPECT_EQ(images::readbytes(cat), damaged);
}

TEST_F(ScanTest, MessagesCannotActOnTheTerminal) {
  // A source name from the command line: its controls show as '?', a byte
  // that is no UTF-8 as its code page 437 glyph.
  EXPECT_EQ(run({"-c", cat, dir.path("\x1b]0;t\x07\x9b.img")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("?]0;t?\u00A2.img") + ": No such file or directory\n");
  // Names from a damaged catalogue.
  images::writebytes(cat, catalogue("disk \"\x9b" "2J\"\nfile \"\x1b[2J.\"\nfile B.TXT\ntruncate file=1\n"));
  image("one.img", "ONE");
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + cat + ": Error reading database, nv, ns, nf = 0, 0, 1.\n"
                           "dlrscan: " + cat + ": Last good, first bad: \u2190[2J. on \u00A22J         and B.TXT on \u00A22J        \n");
}

TEST_F(ScanTest, AFailedWriteLeavesTheCatalogueAndNoTemporaryFile) {
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT ::");
  host.disk.writelimit = 100;
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + cat + ": write error (full disk?); the file is as it was\n");
  EXPECT_EQ(host.out.data, "");
  EXPECT_EQ(images::readbytes(cat), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "README.TXT", "T.ARC", "one.img"}));
}

TEST_F(ScanTest, BackupsOffReplaceWithoutBak) {
  configure(100, 100, 100, false);
  images::writebytes(cat, catalogue(Existing));
  image("one.img", "ONE");
  ASSERT_EQ(run({"-c", cat, dir.path("one.img")}), 0);
  EXPECT_FALSE(fs::exists(dir.path("CAT.BAK")));
  EXPECT_EQ(load(cat).numDisks, 4);
  // With backups on, a catalogue named .BAK is refused.
  configure(100, 100, 100, true);
  EXPECT_EQ(run({"-c", dir.path("X.BAK"), dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("X.BAK") +
                               ": a catalogue named .BAK would be its own backup; give it another name\n");
}

TEST_F(ScanTest, FoldersAreDisksWithShortNamesAndHostTimes) {
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::string top = dir.path("My Disk.v1");
  fs::create_directories(top + "/Long Folder Name/deep");
  images::makefile(top, "readme.txt", 10, "1991-07-08 09:10:12");
  images::makefile(top, ".hidden", 3, "1975-01-01 00:00:00");
  images::makefile(top, "Long Folder Name/deep/Letter to Mum.doc", 1234, "2150-01-01 00:00:00");
  fs::copy_file(dir.path("T.ARC"), top + "/backup.dat");
  images::settime(top, "backup.dat", "1999-12-31 23:59:59");

  ASSERT_EQ(run({"-c", cat, top}), 0) << host.err.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "MY DISK_V1 ");
  EXPECT_EQ(subdirsof(c), (std::vector<std::string>{"0 Root", "0 \\LONGFO~1", "0 \\LONGFO~1\\DEEP"}));
  EXPECT_EQ(render(c), (std::vector<std::string>{"MY DISK_V1 \\HIDDEN~1", "MY DISK_V1 \\BACKUP.DAT",
                                                 "MY DISK_V1 \\BACKUP.DAT|A.TXT", "MY DISK_V1 \\BACKUP.DAT|B.DOC",
                                                 "MY DISK_V1 \\README.TXT", "MY DISK_V1 \\LONGFO~1\\DEEP\\LETTER~1.DOC"}));
  // Times as the host has them, in the FAT range.
  EXPECT_EQ(c.files[0].date(), images::fatdate(1980, 1, 1));
  EXPECT_EQ(c.files[1].time(), images::fattime(23, 59, 58));
  EXPECT_EQ(c.files[4].date(), images::fatdate(1991, 7, 8));
  EXPECT_EQ(c.files[4].time(), images::fattime(9, 10, 12));
  EXPECT_EQ(c.files[5].date(), images::fatdate(2107, 12, 31));
  // Not a mount point: the sizes of its files, nothing free.
  const uint64_t sum = 10 + 3 + 1234 + fs::file_size(top + "/backup.dat");
  EXPECT_EQ(c.disks[0].totalBytes(), sum);
  EXPECT_EQ(c.disks[0].freeBytes(), 0u);
  EXPECT_EQ(c.disks[0].fileCount(), 4);
  EXPECT_EQ(c.disks[0].subdirCount(), 2);
}

TEST_F(ScanTest, MountedFoldersTakeTheFileSystemsFigures) {
  const std::string top = dir.path("floppy");
  fs::create_directories(top);
  images::makefile(top, "IO.SYS", 100, "1990-01-01 00:00:00");
  images::makefile(top, "MSDOS.SYS", 100, "1990-01-01 00:00:00");
  host.sources.mounts[top] = {1457664, 1213952};
  host.sources.sizes[top + "/IO.SYS"] = 5'000'000'000;
  ASSERT_EQ(run({"-c", cat, "--name", "boot disk", top}), 0);
  EXPECT_EQ(host.err.data, "dlrscan: " + top + ": IO.SYS: larger than 4 GB, catalogued with a size of 4294967295 bytes\n");
  Catalogue c = load(cat);
  EXPECT_EQ(c.disks[0].name, "BOOT DISK  ");
  EXPECT_EQ(c.disks[0].totalBytes(), 1457664u);
  EXPECT_EQ(c.disks[0].freeBytes(), 1213952u);
  EXPECT_EQ(c.disks[0].bootable(), 'Y');
  EXPECT_EQ(c.files[0].size(), 4294967295u);
}

TEST_F(ScanTest, FoldersThatCannotBeCataloguedAreTold) {
  const std::string top = dir.path("disk");
  fs::create_directories(top + "/sub");
  images::makefile(top, "sub/secret.txt", 10, "1990-01-01 00:00:00");
  fs::create_directory_symlink(top, top + "/sub/loop");
  ASSERT_EQ(run({"-c", cat, top}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + top + ": sub/loop: the folder contains itself\n");
  fs::remove(top + "/sub/loop");
  host.sources.unreadable[top + "/sub/secret.txt"] = "Permission denied";
  ASSERT_EQ(run({"-c", cat, top}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + top + ": sub/secret.txt: Permission denied\n");
  host.sources.unreadable.clear();
  fs::create_symlink(top + "/nothing", top + "/dangling");
  ASSERT_EQ(run({"-c", cat, top}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + top + ": dangling: No such file or directory\n");
  EXPECT_FALSE(fs::exists(cat));
}

TEST_F(ScanTest, BlockDevicesAreReadAsImages) {
  image("floppy.img", "DEVICE", "mcopy -m -i IMG README.TXT ::");
  // A loop device over the image, where the machine lets us make one.
  FILE* p = popen(("losetup -f --show " + q(dir.path("floppy.img")) + " 2>/dev/null").c_str(), "r");
  char line[256] = {};
  const bool made = p && fgets(line, sizeof line, p) != nullptr;
  if (p) pclose(p);
  std::string device = line;
  while (!device.empty() && device.back() == '\n') device.pop_back();
  if (!made || device.empty()) GTEST_SKIP() << "no loop device can be made here";
  struct Detach {
    std::string device;
    ~Detach() { std::system(("losetup -d " + q(device)).c_str()); }
  } detach{device};
  ASSERT_EQ(run({"-c", cat, device}), 0) << host.err.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "DEVICE     ");
  EXPECT_EQ(c.disks[0].totalBytes(), 1457664u);
  EXPECT_EQ(render(c), std::vector<std::string>{"DEVICE \\README.TXT"});
}

TEST_F(ScanTest, WrongCommandLinesEndWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{}, "no SOURCE given"},
      {{"-c"}, "option -c needs a value"},
      {{"--frobnicate", "x"}, "unknown option --frobnicate"},
      {{"-rx", "x"}, "unknown option -x"},
      {{"--replace=yes", "x"}, "option --replace takes no value"},
      {{"--no-arc=1", "x"}, "option --no-arc takes no value"},
      {{"--name", "ABCDEFGHIJKL", "x"}, "the volume name ABCDEFGHIJKL is longer than 11 characters"},
      {{"--name=", "x"}, "option --name needs a volume name"},
  };
  for (const auto& [args, message] : table) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(host.err.data, "dlrscan: " + message + "\nTry 'dlrscan --help' for more information.\n");
  }
  ScanOptions opts;
  EXPECT_EQ(parsescanoptions({"-rq", "-cA.DIR", "-n", "lbl", "--", "-odd"}, opts), "");
  EXPECT_TRUE(opts.replace && opts.quiet);
  EXPECT_EQ(opts.catalogue, "A.DIR");
  EXPECT_EQ(opts.name, "LBL");
  EXPECT_EQ(opts.sources, std::vector<std::string>{"-odd"});
}

TEST_F(ScanTest, ProgressIsShownOnATerminalWhileManySourcesAreScanned) {
  image("a.img", "A");
  image("b.img", "B");
  host.terminal = true;
  ASSERT_EQ(run({"-c", cat, dir.path("a.img"), dir.path("b.img")}), 0);
  const std::string& out = host.out.data;
  EXPECT_EQ(out.substr(0, 20), "\rScanning 1 of 2: " + dir.path("a.img").substr(0, 2));
  // The line is cleared before the summaries.
  size_t cleared = out.rfind("\r\x1b[K");
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_EQ(out.substr(cleared + 4, 2), "A ");
  ASSERT_EQ(run({"-q", "-c", dir.path("CAT2.DIR"), dir.path("a.img"), dir.path("b.img")}), 0);
  EXPECT_EQ(host.out.data, "");

  // A long name with a C1 control (CSI) and UTF-8 letters: shown safe and
  // cut between characters.
  std::string odd = "\x9b" "2J";
  for (int i = 0; i < 40; ++i) odd += "\xc3\xa9";  // é
  odd += ".img";
  image(odd, "C");
  host.out.data.clear();
  ASSERT_EQ(run({"-c", dir.path("CAT3.DIR"), dir.path(odd), dir.path("a.img")}), 0);
  std::string line = host.out.data.substr(0, host.out.data.find("\r", 1));
  ASSERT_EQ(line.substr(line.size() - 3), "\x1b[K");
  line.resize(line.size() - 3);
  EXPECT_EQ(line.find('\x9b'), std::string::npos) << line;
  size_t at = 0, chars = 0;
  while (at < line.size()) {
    std::optional<char32_t> cp = nextutf8(line, at);
    ASSERT_TRUE(cp) << "not UTF-8 at byte " << at << ": " << line;
    ++chars;
  }
  EXPECT_EQ(chars, 1u + 79u);  // the CR, then the line's 79 columns
  EXPECT_EQ(line.substr(line.size() - 6), "\xc3\xa9.img");
}

}  // namespace
}  // namespace dlr
