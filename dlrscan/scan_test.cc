// Whole runs of DLRSCAN on the fake command host: images made by mtools,
// folders on the test's disk, catalogues written by the fixture tool, and
// the catalogue read back through the loader.
#include "dlrscan/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/catalogue/sources.h"
#include "common/config/configfile.h"
#include "common/disks/source.h"
#include "common/util/cp437.h"
#include "tests/support/bigcatalogue.h"
#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/hosttest.h"
#include "tests/support/imdwriter.h"

namespace dlr {
namespace {

namespace fs = std::filesystem;
using images::q;

// The FAT-packed day that a freshly scanned disk must carry in dateIndexed(). A replaced disk is
// held to it as well, so a scan that kept the old record's date would fail.
constexpr uint16_t Today = images::fatdate(2026, 12, 25);
// What a run past the limits says of --split, for the catalogue CAT.DIR.
const std::string SplitHint =
    "--split goes on into CAT2.DIR, CAT3.DIR ... when the catalogue is full";

// DLRSCAN reads real folders, links and the images mtools and arc make, so
// its tests run on the real disk (FakeCommandHost).
class ScanTest : public ::testing::Test {
 protected:
  // Both environment names point into the temporary folder, so a run looks there for its
  // configuration and printer definition. Neither file exists yet: a test that wants one writes it
  // first, and a test that does not starts from the defaults. The three text files have fixed
  // sizes and times because later checks compare them to the byte and the second.
  ScanTest() {
    host.env["DLRICNF"] = dir.path("DISKLORE.CNF");
    host.env["DLRPRINT"] = dir.path("DLRPRINT.DEF");
    cat = dir.path("CAT.DIR");
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    // T.ARC holds two members, A.TXT and then B.DOC, and the member counts in the tests rest on
    // that. A disk with this archive on it gives three file records: the archive and its two
    // members.
    images::sh(dir.dir, "arc asw T.ARC A.TXT B.DOC >/dev/null");
  }

  /// Runs dlrscan with the arguments; its exit status.
  int run(const std::vector<std::string>& args) {
    // Output is cleared before a run, not after it, so a test can inspect the last run's messages
    // at leisure. Other state of the host, such as env, the unreadable paths and disk.written,
    // carries over from one run to the next and has to be reset by the test itself.
    host.out.data.clear();
    host.err.data.clear();
    try {
      return scanmain(host, args);
    } catch (const FakeExit& e) {
      // A run that leaves through the host's exit instead of returning is moved out of the range 0
      // to 2 that scanmain returns. An exit with status 1 shows as 101, so it cannot pass for an
      // ordinary failure.
      return 100 + e.status;
    }
  }

  /// A 1.44M image made by mtools: label (none when empty), then commands
  /// on it ("mcopy -m -i IMG ...", IMG standing for the image).
  void image(const std::string& name, const std::string& label, const std::string& commands = "") {
    // Without a label the -v option is dropped altogether, which gives an image with no volume
    // label and makes the run find a name elsewhere. The label goes into the shell command
    // unquoted, so it must be a single plain word; the file name goes through q().
    std::string c =
        "mformat -C -i " + q(name) + " -f 1440 " + (label.empty() ? "" : "-v " + label) + " ::";
    if (!commands.empty()) {
      std::string rest = commands;
      // The search begins again at the front after each replacement. The image's name must
      // therefore not contain IMG in capitals, or the loop would find its own insertion and not
      // end; the names ending in small .img do not match.
      for (size_t at; (at = rest.find("IMG")) != std::string::npos;) rest.replace(at, 3, q(name));
      // Joined with && so that the copying commands run only on an image that mformat has made.
      c += " && " + rest;
    }
    images::sh(dir.dir, c);
  }

  /// The catalogue file read back; the test fails unless it loads whole.
  Catalogue load(const std::string& path) {
    Catalogue c;
    // The 1000 is the limit handed to the fixture reader. A test whose catalogue is larger calls
    // readfixture itself with a higher one, as the test with 16000 files does with 16379.
    readfixture(c, host, images::readbytes(path), 1000, path);
    return c;
  }

  /// Every file record as "VOLUME \PATH\NAME.EXT", an .ARC member as
  /// "VOLUME \PATH\ARC.ARC|NAME.EXT", a comment record as "VOLUME disk" or
  /// "VOLUME dir \PATH"; then " #comment" and " @category" when present.
  std::vector<std::string> render(const Catalogue& c) {
    std::vector<std::string> out;
    // Volume names are padded with blanks to 11 characters in the catalogue. Trimmed, \"GAMES
    // \" becomes \"GAMES\" and the expected lines stay readable.
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    auto path = [&](uint16_t s) -> std::string {
      if (s == 0) return "";
      return s < c.numSubdirs ? c.subdirs[s].path : "<bad subdir>";
    };
    // A name without an extension gets no dot, as in HIDDEN~1.
    auto nameof = [](const FileBlock& b) {
      return b.ext().empty() ? b.name() : b.name() + "." + b.ext();
    };
    for (uint16_t n = 0; n < c.numFiles; ++n) {
      const FileEntry& f = c.files[n];
      std::string line = trim(volumename(c, filedisk(c, n))) + " ";
      // What parent() means depends on the kind of record. In a comment record it is a
      // subdirectory, with 0 for the disk itself; in an archive member it is the index of the
      // archive's own file record; in a plain file it is the subdirectory. The member's folder
      // therefore has to come from filesubdir(), and the archive's index is checked against
      // numFiles before it is used.
      if (f.isCommentEntry())
        line += f.parent() == 0 ? "disk" : "dir " + path(f.parent());
      else if (f.block.isArcMember())
        line += f.parent() < c.numFiles
                    ? path(filesubdir(c, n)) + "\\" + nameof(c.files[f.parent()].block) + "|" +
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

  // Gives the subdirectory table in its stored order, as the disk's number, a blank and the path.
  // The order matters to the tests, since file records refer to these entries by index.
  std::vector<std::string> subdirsof(const Catalogue& c) {
    std::vector<std::string> out;
    for (uint16_t s = 0; s < c.numSubdirs; ++s)
      out.push_back(std::to_string(c.subdirs[s].disk) + " " + c.subdirs[s].path);
    return out;
  }

  /// A configuration file with these limits, backups and .ARC members on
  /// or off.
  void configure(uint16_t disks, uint16_t subdirs, uint16_t files, bool backups = true,
                 bool members = true) {
    // Writes the file that DLRICNF names, so the next run picks it up. A second call in the same
    // test replaces the first one's settings.
    writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console&) {
      cfg.maxDisks = disks;
      cfg.maxSubdirs = subdirs;
      cfg.maxFiles = files;
      cfg.makeBakFiles = backups;
      cfg.extractArc = members;
    });
  }

  // Compared as a whole list, which is how the tests notice a stray temporary file, an unexpected
  // .BAK or a sources file that should not be there. The expected lists are in byte order, with
  // capitals before small letters.
  std::vector<std::string> names() const { return dir.names(); }

  /// The lines of the catalogue's sources file; the test fails unless it
  /// reads whole.
  std::vector<DiskSource> sourcelines() {
    // The checks here are EXPECT and not ASSERT because a GoogleTest ASSERT can only be used in a
    // function that returns void. The lines are returned even when a check has failed, so callers
    // test the size before they index.
    CatalogueSources found = readcataloguesources(host.files(), cat);
    EXPECT_EQ(found.state, CatalogueSources::State::Read) << found.why;
    EXPECT_TRUE(found.file.damaged.empty());
    return found.file.lines;
  }

  // Declared before the host and so destroyed after it: the folder outlives the object that works
  // with files in it.
  TempDir dir;
  FakeCommandHost host;
  // A path and no more: nothing creates the file until a run or the test does, so a test that
  // writes nothing here scans into a new catalogue.
  std::string cat;
};

// Three disks with WORK in the middle, so replacing it has to move the records of LAST while those
// of FIRST stay put. It comes to 11 file records: 1 for FIRST, 7 for WORK (three of them comment
// records, one an archive member) and 3 for LAST. With the root there are 5 subdirectories.
// Changing a record here changes the totals in the limit messages and the counts of texts not
// kept.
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

// Follows a whole run into a new catalogue with no configuration present: a labelled image with
// folders and an archive, one without a label, and a larger FAT16 one. The catalogue, the summary
// and the files left in the folder are then checked in turn.
TEST_F(ScanTest, ThreeImagesMakeANewCatalogue) {
  image("games1.img", "GAMES",
        "mmd -i IMG ::ARCADE ::ARCADE/OLD && mcopy -m -i IMG T.ARC ::ARCADE");
  image("letters.ima", "", "mcopy -m -i IMG README.TXT ::");
  // mkfs.fat counts its size in blocks of 1024 bytes, so 16384 blocks make a 16 MB image. It is
  // made apart from image(), which formats 1.44M floppies.
  images::sh(
      dir.dir,
      "mkfs.fat -C -F 16 -n BIGDISK big.img 16384 >/dev/null && mcopy -m -i big.img A.TXT ::");
  ASSERT_EQ(run({"-c", cat, dir.path("games1.img"), dir.path("letters.ima"), dir.path("big.img")}),
            0)
      << host.err.data;
  EXPECT_EQ(host.err.data, "");

  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 3);
  EXPECT_EQ(c.disks[0].name, "GAMES      ");
  EXPECT_EQ(c.disks[1].name, "LETTERS    ");  // no label: the image's name
  EXPECT_EQ(c.disks[2].name, "BIGDISK    ");
  // One Root entry serves the three disks and stands under disk 0. Disks 1 and 2 have no folders
  // and add nothing to the table.
  EXPECT_EQ(subdirsof(c), (std::vector<std::string>{"0 Root", "0 \\ARCADE", "0 \\ARCADE\\OLD"}));
  EXPECT_EQ(render(c),
            (std::vector<std::string>{"GAMES \\ARCADE\\T.ARC", "GAMES \\ARCADE\\T.ARC|A.TXT",
                                      "GAMES \\ARCADE\\T.ARC|B.DOC", "LETTERS \\README.TXT",
                                      "BIGDISK \\A.TXT"}));
  const DiskEntry& g = c.disks[0];
  // The space for data, not the size of the image. Of the 2880 sectors of a 1.44M floppy, 1 is the
  // boot sector, 18 hold the two FATs and 14 the root directory, which leaves 2847 sectors of 512
  // bytes, or 1457664.
  EXPECT_EQ(g.totalBytes(), 1457664u);
  EXPECT_EQ(g.freeBytes(), images::mdirfree(dir.dir, "games1.img"));
  // Archive members are not counted as files of the disk: T.ARC counts as 1 although the catalogue
  // holds three records for it. The root is likewise left out of the 2 subdirectories.
  EXPECT_EQ(g.fileCount(), 1);
  EXPECT_EQ(g.subdirCount(), 2);
  EXPECT_EQ(g.dateIndexed(), Today);
  EXPECT_EQ(g.bootable(), 'N');
  const FileEntry& member = c.files[1];
  EXPECT_EQ(member.date(), images::fatdate(1987, 5, 6));
  // A.TXT was given the time 07:08:09, but DOS times count in steps of two seconds, so the member
  // shows 8.
  EXPECT_EQ(member.time(), images::fattime(7, 8, 8));
  EXPECT_EQ(member.size(), 36u);

  // These figures come from the catalogue just read back, so the comparison below checks that the
  // summary agrees with what was written. That the free space of the first image is right was
  // checked against mdir above.
  const std::string free0 = std::to_string(g.freeBytes()),
                    free1 = std::to_string(c.disks[1].freeBytes());
  EXPECT_EQ(host.out.data,
            "GAMES        total 1457664  free " + free0 +
                "  files 1  subdirectories 2  ARC members 2\n"
                "LETTERS      total 1457664  free " +
                free1 +
                "  files 1  subdirectories 0  ARC members 0\n"
                "BIGDISK      total " +
                std::to_string(c.disks[2].totalBytes()) + "  free " +
                std::to_string(c.disks[2].freeBytes()) +
                "  files 1  subdirectories 0  ARC members 0\n"
                "Wrote the configuration " +
                dir.path("DISKLORE.CNF") +
                ": the defaults, with limits of 16379 files, subdirectories and disks\n"
                "Wrote the printer definition " +
                dir.path("DLRPRINT.DEF") + ": a plain 80-column printer\n");
  // A new catalogue has no backup, and no temporary file is left; it has
  // its sources file; without a configuration file its folder gets one,
  // and a printer definition.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "CAT.SRC",
                                               "DISKLORE.CNF", "DLRPRINT.DEF", "README.TXT",
                                               "T.ARC", "big.img", "games1.img", "letters.ima"}));
  // The configuration is the one DLRLIST's dialog saves from its defaults
  // with the limits raised and the .ARC switch on; the definition is the
  // sample's.
  FakeConsole<Config, FakeHost> list;  // writes its reference beside them, on the real disk
  setcategorydefaults(list.cfg);
  setconfigdefaults(list.con, list.cfg, std::nullopt);
  // The default limits give way to the largest ones. They have to be set after the defaults and
  // before putconf writes the reference, or the two files would differ.
  list.cfg.maxFiles = list.cfg.maxDisks = list.cfg.maxSubdirs = 16379;
  list.cfg.extractArc = 1;
  putconf(list.con, list.cfg, DriveCheck{.on = false}, dir.path("REF.CNF"));
  EXPECT_EQ(images::readbytes(dir.path("DISKLORE.CNF")), images::readbytes(dir.path("REF.CNF")));
  EXPECT_EQ(images::readbytes(dir.path("DLRPRINT.DEF")), sourcebytes("sample/DLRPRINT.DEF"));
}

// The configuration and the printer definition are written only beside a
// catalogue that a run creates, only where there is none, and never over
// anything that has their names.
TEST_F(ScanTest, ANewCataloguesFolderGetsOnlyTheFilesItLacks) {
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT ::");
  const std::string cnf = dir.path("DISKLORE.CNF"), def = dir.path("DLRPRINT.DEF");
  // A case sets up the folder with `before`, then says how the run should end and which of the two
  // files it should write. The flags tell what lands on the disk; whether the run also announces
  // it depends on -q.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> args;
    int status;
    bool cnfwritten, defwritten;
  } cases[] = {
      {"a configuration is there: its limits hold",
       [&] { configure(5, 5, 5); },
       {"-c", cat},
       0,
       false,
       true},
      {"a printer definition is there",
       [&] { images::writebytes(def, "mine\n"); },
       {"-c", cat},
       0,
       true,
       false},
      {"names taken by links to nothing",
       [&] {
         // A link that points to nothing still takes the name, although reading through it finds
         // no file. The run must leave it alone and not create the target; dir.read finds nothing
         // before and after, which shows that nothing was written through the link.
         fs::create_symlink(dir.path("none1"), cnf);
         fs::create_symlink(dir.path("none2"), def);
       },
       {"-c", cat},
       0,
       false,
       false},
      {"the catalogue exists",
       [&] { images::writebytes(cat, catalogue(Existing)); },
       {"-c", cat},
       0,
       false,
       false},
      {"no source could be read", [] {}, {"-c", cat, dir.path("none.img")}, 1, false, false},
      {"quiet", [] {}, {"-q", "-c", cat}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so that each starts with none of the three files.
    // fs::remove takes away a link itself and not its target, and a name that is not there is no
    // error.
    for (const std::string& f : {cnf, def, cat}) fs::remove(f);
    c.before();
    // Taken after `before` has run, so it holds what the user would have had in the folder. An
    // empty optional means the file was not there, and the later comparison then requires that it
    // still is not.
    const std::optional<std::string> oldcnf = dir.read("DISKLORE.CNF"),
                                     olddef = dir.read("DLRPRINT.DEF");
    std::vector<std::string> args = c.args;
    // The readable image goes only to the cases that should succeed. The failing one keeps its
    // missing source alone, so no disk is added, no catalogue is created and neither file is due.
    if (c.status == 0) args.push_back(dir.path("one.img"));
    ASSERT_EQ(run(args), c.status) << host.err.data;
    // In the quiet case the file is written but no line tells of it, hence the extra look at the
    // first argument.
    EXPECT_EQ(host.out.data.find("Wrote the configuration") != std::string::npos,
              c.cnfwritten && c.args[0] != "-q");
    EXPECT_EQ(host.out.data.find("Wrote the printer definition") != std::string::npos,
              c.defwritten && c.args[0] != "-q");
    if (c.cnfwritten) {
      Config cfg;
      ASSERT_EQ(readconfigfile(host.files(), cnf, cfg, 1u << 30), ConfigRead::Complete);
      // A configuration written by the run carries the largest limit a catalogue can have and not
      // the default of 3000 files.
      EXPECT_EQ(cfg.maxFiles, MaxTable);
    } else {
      EXPECT_EQ(dir.read("DISKLORE.CNF"), oldcnf);
    }
    if (c.defwritten)
      EXPECT_EQ(images::readbytes(def), sourcebytes("sample/DLRPRINT.DEF"));
    else
      EXPECT_EQ(dir.read("DLRPRINT.DEF"), olddef);
  }
  // The run checks the limits of the configuration it writes: 3001 files
  // pass them.
  for (const std::string& f : {cnf, def, cat}) fs::remove(f);
  // The default limit is 3000 files, so a folder of 3001 fits only if the run measures it by the
  // raised limits of the configuration it is about to write.
  const std::string many = dir.path("many");
  fs::create_directories(many);
  for (int i = 0; i < 3001; ++i) std::ofstream(many + "/F" + std::to_string(i));
  EXPECT_EQ(run({"-q", "-c", cat, many}), 0) << host.err.data;

  // A configuration that cannot be written is told; the catalogue stands.
  for (const std::string& f : {cnf, def, cat}) fs::remove(f);
  // The folder in this path does not exist, so the configuration cannot be created. The catalogue
  // and the printer definition are written all the same, and the failure shows in the message and
  // the status 1. The setting stays in force for the rest of the test.
  host.env["DLRICNF"] = dir.path("nowhere/DISKLORE.CNF");
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("nowhere/DISKLORE.CNF") +
                               ": the configuration cannot be created\n");
  EXPECT_TRUE(fs::exists(cat));
  EXPECT_TRUE(fs::exists(def));
}

// What a new catalogue's configuration allows: a folder of 16000 files.
TEST_F(ScanTest, AFolderOf16000FilesFitsANewCatalogue) {
  const std::string top = dir.path("big");
  fs::create_directories(top);
  // The names run from F0.TXT to F15999.TXT and fit 8.3, so no short names have to be made up. The
  // files are empty, since only their number matters: 16000 is below the limit of 16379.
  for (int i = 0; i < 16000; ++i) std::ofstream(top + "/F" + std::to_string(i) + ".TXT");
  ASSERT_EQ(run({"-q", "-c", cat, top}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "");
  Config cfg;
  ASSERT_EQ(readconfigfile(host.files(), dir.path("DISKLORE.CNF"), cfg, 1u << 30),
            ConfigRead::Complete);
  EXPECT_EQ(cfg.maxFiles, 16379);
  Catalogue c;
  // Called directly because load() stops at a limit of 1000.
  readfixture(c, host, images::readbytes(cat), 16379, cat);
  EXPECT_EQ(c.numFiles, 16000);
}

TEST_F(ScanTest, NewDisksGoAfterTheOldOnesWhoseRecordsStayAsTheyWere) {
  // Kept as bytes, so that the backup can be compared exactly and not merely by what the loader
  // makes of it.
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("new.img", "EXTRA", "mmd -i IMG ::SUB && mcopy -m -i IMG README.TXT ::SUB");
  ASSERT_EQ(run({"--catalogue=" + cat, dir.path("new.img")}), 0) << host.err.data;
  std::string after = images::readbytes(cat);
  // The old records are the same bytes; only the counts of the header grew.
  Catalogue old = load(dir.path("CAT.BAK")), c = load(cat);
  EXPECT_EQ(images::readbytes(dir.path("CAT.BAK")), before);
  ASSERT_EQ(c.numDisks, 4);
  // Compares the raw records, which also covers the bytes behind the end of a name that render()
  // would not show.
  for (uint16_t f = 0; f < old.numFiles; ++f)
    EXPECT_EQ(c.files[f].block.bytes, old.files[f].block.bytes) << f;
  EXPECT_EQ(subdirsof(c).back(), "3 \\SUB");
  EXPECT_EQ(render(c).back(), "EXTRA \\SUB\\README.TXT");
  // The image numbers its folders from its own root, so the parent has to be translated into the
  // catalogue's table. The old table has 5 entries, 0 to 4; \\SUB becomes number 5, and the file
  // must point there.
  EXPECT_EQ(c.files[c.numFiles - 1].parent(), c.numSubdirs - 1);
}

TEST_F(ScanTest, ReplaceCataloguesTheDiskInItsPlaceAndKeepsTheUsersTexts) {
  images::writebytes(cat, catalogue(Existing));
  // The new WORK keeps README.TXT, \\GAMES and T.ARC but has neither \\GONE nor OLDFILE.TXT, and
  // it gains \\NEW and a member B.DOC. That covers texts to carry over, texts to drop and entries
  // that have none.
  image("work.img", "WORK",
        "mcopy -m -i IMG README.TXT :: && mmd -i IMG ::GAMES ::NEW && mcopy -m -i IMG T.ARC "
        "::GAMES && "
        "mcopy -m -i IMG A.TXT ::NEW");
  ASSERT_EQ(run({"--replace", "-c", cat, dir.path("work.img")}), 0) << host.err.data;
  // The two are the comment on \\GONE and the one on OLDFILE.TXT. Losing them is told but does not
  // change the status, which is 0.
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("work.img") +
                               ": 2 comments or categories of files and subdirectories no longer "
                               "on the disk are not kept\n");
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 3);
  EXPECT_EQ(c.disks[1].name, "WORK       ");
  EXPECT_EQ(c.disks[1].dateIndexed(), Today);
  // \\GONE has left the table and \\NEW has come in, so \\LASTDIR keeps its place only because the
  // counts happen to match. It must still belong to disk 2, and the files of LAST must still point
  // to it.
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

TEST_F(ScanTest, ReplacingOneVolumeTwiceInARunTellsWhichScanReplacedWhich) {
  images::writebytes(cat, catalogue(Existing));
  // The four images form two pairs. WORK is in the catalogue already and is scanned twice; NEW is
  // not, so its first scan is an addition and its second replaces something from the same run. The
  // two need different wording in the summary.
  image("a.img", "WORK", "mcopy -m -i IMG README.TXT ::");
  image("b.img", "WORK", "mcopy -m -i IMG README.TXT A.TXT ::");
  image("c.img", "NEW", "mcopy -m -i IMG A.TXT ::");
  image("d.img", "NEW");
  const std::string a = dir.path("a.img"), b = dir.path("b.img"), c = dir.path("c.img"),
                    d = dir.path("d.img");
  ASSERT_EQ(run({"-r", "-c", cat, a, b, c, d}), 0) << host.err.data;
  // The first scan holds README.TXT alone, so four texts go: those of \\GAMES, \\GONE, the member
  // A.TXT and OLDFILE.TXT. The second scan still has README.TXT and loses nothing, so it gets only
  // the notice about the earlier scan.
  EXPECT_EQ(host.err.data,
            "dlrscan: " + a +
                ": 4 comments or categories of files and subdirectories no longer on the"
                " disk are not kept\n"
                "dlrscan: " +
                b + ": replaces WORK, catalogued from " + a +
                " earlier in this run\n"
                "dlrscan: " +
                d + ": replaces NEW, catalogued from " + c + " earlier in this run\n");
  std::vector<std::string> endings;
  // Cuts each summary line down to the first four characters of the volume name and the remark in
  // brackets, leaving out the sizes in between. \"NEW \" keeps its blank, which is why the
  // expected lines for NEW have three spaces before the bracket.
  for (size_t at = 0, end; (end = host.out.data.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string line = host.out.data.substr(at, end - at);
    const size_t open = line.find("  (");
    endings.push_back(line.substr(0, 4) + (open == std::string::npos ? "" : line.substr(open)));
  }
  EXPECT_EQ(endings,
            (std::vector<std::string>{"WORK  (replaced, then replaced by " + b + ")",
                                      "WORK  (replaced " + a + ")", "NEW   (replaced by " + d + ")",
                                      "NEW   (replaced " + c + ")"}));
  // The last scan of each name is kept, with the texts the first one carried.
  Catalogue k = load(cat);
  // Four scans add one disk: WORK stays at number 1 and NEW goes behind LAST as number 3.
  ASSERT_EQ(k.numDisks, 4);
  EXPECT_EQ(k.disks[1].name, "WORK       ");
  EXPECT_EQ(k.disks[3].name, "NEW        ");
  std::vector<std::string> work;
  for (const std::string& line : render(k))
    if (line.rfind("WORK ", 0) == 0 || line.rfind("NEW ", 0) == 0) work.push_back(line);
  // No line begins with NEW, since the second image of that name is empty. The A.TXT of the first
  // one must not have been left behind.
  EXPECT_EQ(work, (std::vector<std::string>{"WORK disk #Work disk @Business",
                                            "WORK \\README.TXT #Read me @Docs", "WORK \\A.TXT"}));
}

TEST_F(ScanTest, DuplicateNameWithoutReplaceIsAddedAndWarnedAbout) {
  images::writebytes(cat, catalogue(Existing));
  image("work.img", "WORK");
  // --quiet drops the summary but not the warnings, so the duplicate name is still told on the
  // error output.
  ASSERT_EQ(run({"-c", cat, "-q", dir.path("work.img")}), 0);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + dir.path("work.img") +
                ": duplicate volume name WORK (--replace catalogues a disk again in its place)\n");
  EXPECT_EQ(host.out.data, "");  // --quiet
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 4);
  EXPECT_EQ(c.disks[3].name, "WORK       ");
}

TEST_F(ScanTest, AScanPastTheLimitsChangesNothingAndSaysByHowMuch) {
  // The limits for disks and files are both passed while the one for subdirectories is not, so the
  // run has to report two excesses together and say nothing of the third.
  configure(3, 10, 12);
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT A.TXT ::");
  image("two.img", "TWO", "mcopy -m -i IMG T.ARC ::");
  ASSERT_EQ(run({"-c", cat, dir.path("one.img"), dir.path("two.img")}), 1);
  const std::string cnf = dir.path("DISKLORE.CNF");
  // The 16 files are the 11 records of the old catalogue, 2 files from the first image, and 3
  // records from the second, for T.ARC and its two members. That is 4 over the limit of 12. The
  // disks come to 3 + 2 = 5.
  EXPECT_EQ(host.err.data,
            "dlrscan: " + cat +
                ": not changed: it would hold 5 disks, 2 more than its limit of 3 (maxDisks in " +
                cnf + ")\ndlrscan: " + cat +
                ": not changed: it would hold 16 files (.ARC members and comment entries "
                "included), 4 more than its"
                " limit of 12 (maxFiles in " +
                cnf +
                ")\n"
                "dlrscan: " +
                cat +
                ": raise the limit in DLRLIST's configuration dialog (O), up to 16379\n"
                "dlrscan: " +
                cat + ": or " + SplitHint + "\n");
  EXPECT_EQ(host.out.data, "");
  EXPECT_EQ(images::readbytes(cat), before);
  // Neither a backup nor a sources file appears: the limits are checked before anything is
  // written.
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "DISKLORE.CNF",
                                               "README.TXT", "T.ARC", "one.img", "two.img"}));
}

TEST_F(ScanTest, TheConfigurationsArcSwitchAndTheOptionsDecideWhetherMembersAreListed) {
  // An image and a folder, each with T.ARC (two members) and README.TXT.
  image("games.img", "GAMES", "mcopy -m -i IMG README.TXT T.ARC ::");
  const std::string folder = dir.path("FOLDER");
  fs::create_directories(folder);
  fs::copy_file(dir.path("T.ARC"), folder + "/T.ARC");
  fs::copy_file(dir.path("README.TXT"), folder + "/README.TXT");
  const std::string cnf = dir.path("DISKLORE.CNF");
  // The same tree comes once from an image and once from a folder, so the switch is shown to work
  // for both kinds of source.
  const std::vector<std::string> listed = {
      "GAMES \\README.TXT",  "GAMES \\T.ARC",  "GAMES \\T.ARC|A.TXT",  "GAMES \\T.ARC|B.DOC",
      "FOLDER \\README.TXT", "FOLDER \\T.ARC", "FOLDER \\T.ARC|A.TXT", "FOLDER \\T.ARC|B.DOC"};
  const std::vector<std::string> unlisted = {"GAMES \\README.TXT", "GAMES \\T.ARC",
                                             "FOLDER \\README.TXT", "FOLDER \\T.ARC"};
  enum class File { None, On, Off, Damaged };
  // `options` go in front of the other arguments and `config` says what the configuration file
  // holds. When members are left out, `why` is the reason the summary must give: the option if
  // there is one, else the setting and the file it is in.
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
      {File::Damaged, {}, true, ""},                 // the defaults are used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + " config " +
                 std::to_string(static_cast<int>(c.config)));
    // Removing the catalogue makes each case create one. The configuration has to go too, because
    // the run of a case without one writes it, and the next case would find it.
    fs::remove(cat);
    fs::remove(cnf);
    if (c.config == File::On || c.config == File::Off)
      configure(100, 100, 100, true, c.config == File::On);
    // Begins as a configuration does and then breaks off, so the run takes it for a damaged one,
    // says so and goes on with the defaults, under which members are listed.
    if (c.config == File::Damaged) images::writebytes(cnf, "DLRconfig\nAB");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-c", cat, dir.path("games.img"), folder});
    ASSERT_EQ(run(args), 0) << host.err.data;
    EXPECT_EQ(host.err.data, c.config == File::Damaged ? "dlrscan: " + cnf +
                                                             ": damaged configuration file; the "
                                                             "defaults are used\n"
                                                       : "");
    Catalogue loaded = load(cat);
    EXPECT_EQ(render(loaded), c.members ? listed : unlisted);
    // The archive is a file of the disk either way.
    EXPECT_EQ(loaded.disks[0].fileCount(), 2);
    const std::string note = c.members ? "" : " (2 left out: " + c.why + ")";
    // Searching up to the line break and the next volume's name ties the figures to the line of
    // GAMES; a match in the line of FOLDER alone would not do.
    EXPECT_NE(host.out.data.find("files 2  subdirectories 0  ARC members " +
                                 std::string(c.members ? "2" : "0") + note + "\nFOLDER"),
              std::string::npos)
        << host.out.data;
    // Without a configuration file the new catalogue's folder gets one,
    // named after the summary lines.
    const std::string written = c.config == File::None ? "Wrote the configuration " : "";
    EXPECT_NE(host.out.data.find("ARC members " + std::string(c.members ? "2" : "0") + note + "\n" +
                                 written),
              std::string::npos)
        << host.out.data;
  }
}

TEST_F(ScanTest, MembersLeftOutCountAgainstNoLimitAndADamagedArchiveIsNotTold) {
  // Three files: README.TXT, T.ARC and the archive cut short, whose members
  // before the damage would be listed with a warning.
  images::sh(dir.dir, "head -c 100 T.ARC > CUT.ARC");
  image("games.img", "GAMES", "mcopy -m -i IMG README.TXT T.ARC CUT.ARC ::");
  // A limit of 3 files is just enough for the three files on the image. If the members left out
  // were counted, the run would fail.
  configure(10, 10, 3, true, false);
  ASSERT_EQ(run({"-c", cat, dir.path("games.img")}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "");
  EXPECT_EQ(render(load(cat)),
            (std::vector<std::string>{"GAMES \\README.TXT", "GAMES \\T.ARC", "GAMES \\CUT.ARC"}));
  EXPECT_NE(host.out.data.find("ARC members 0 (3 left out: extractArc off in "), std::string::npos)
      << host.out.data;
  // Listed, the members pass the limit of 3 files.
  fs::remove(cat);
  // The option overrides the configuration: 3 files and 3 members make 6 records against the limit
  // of 3.
  EXPECT_EQ(run({"--arc", "-c", cat, dir.path("games.img")}), 1);
  EXPECT_NE(host.err.data.find("not changed: it would hold 6 files"), std::string::npos)
      << host.err.data;
}

// A limit's message names where it came from, and how it can be raised.
TEST_F(ScanTest, LimitMessagesNameTheLimitsOrigin) {
  image("one.img", "ONE");
  const std::string cnf = dir.path("DISKLORE.CNF");
  const std::string over = ": not changed: it would hold 301 disks, 1 more than its limit of ";
  std::string full;
  // 300 empty disks fill the default limit exactly, so a single further disk is 1 too many in
  // every case of the table.
  for (int i = 0; i < 300; ++i) full += "disk D" + std::to_string(i) + "\n";
  // `origin` is the end of the first message, telling where the limit comes from, and `hint` is
  // the advice that follows. The advice to scan into a new catalogue is given only where no
  // configuration file exists.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::string origin, hint;
  } cases[] = {
      {"no configuration file", [] {}, "300 (the default; no configuration file)",
       "raise the limit in DLRLIST's configuration dialog (O), up to 16379, and save it as " + cnf +
           "; or scan into a new catalogue, whose configuration DLRSCAN writes with limits of "
           "16379"},
      {"a damaged configuration file", [&] { images::writebytes(cnf, "DLRconfig\nAA"); },
       "300 (the default; " + cnf + " cannot be read)",
       "raise the limit in DLRLIST's configuration dialog (O), up to 16379, and save it as " + cnf},
      {"the configuration file", [&] { configure(300, 1000, 1000); },
       "300 (maxDisks in " + cnf + ")",
       "raise the limit in DLRLIST's configuration dialog (O), up to 16379"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(cnf);
    c.before();
    images::writebytes(cat, catalogue(full));
    EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
    std::string expected = "dlrscan: " + cat + over + c.origin + "\n";
    // The damaged configuration is reported as soon as it is read, so its message stands before
    // the one about the limit.
    if (c.what == std::string("a damaged configuration file"))
      expected =
          "dlrscan: " + cnf + ": damaged configuration file; the defaults are used\n" + expected;
    EXPECT_EQ(host.err.data, expected + "dlrscan: " + cat + ": " + c.hint + "\n" +
                                 "dlrscan: " + cat + ": or " + SplitHint + "\n");
  }
  // A catalogue already beyond the limits.
  fs::remove(cnf);
  // The fixture sets the count in the header to 3001, one above the default of 3000, without
  // adding the records. The catalogue is turned down while it is being loaded, before any source
  // counts.
  images::writebytes(cat, catalogue(std::string(Existing) + "header files=3001\n"));
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  // Only the last message is compared: the search from the end finds the start of the final line.
  EXPECT_EQ(host.err.data.substr(host.err.data.rfind("dlrscan:")),
            "dlrscan: " + cat +
                ": the limits (3000 files, 600 subdirectories, 300 disks) are the default; no"
                " configuration file; " +
                cases[0].hint + "\n");
  // At the largest limits there is nothing to raise.
  configure(MaxTable, MaxTable, MaxTable);
  // The catalogue is as large as the format allows, so the advice to raise a limit would lead
  // nowhere and must not appear; going on into another catalogue is what remains.
  images::writebytes(cat, bigcatalogue(MaxTable));
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data.substr(host.err.data.rfind("dlrscan:")),
            "dlrscan: " + cat + ": no catalogue holds more than 16379; " + SplitHint + "\n");
}

TEST_F(ScanTest, SourcesThatCannotBeReadAreToldAndTheOthersAdded) {
  image("good.img", "GOOD", "mcopy -m -i IMG README.TXT ::");
  images::writebytes(dir.path("text.img"), "not a disk image\n");
  // 10000 bytes are short of more than the data: the boot sector, the FATs and the root directory
  // of such a floppy take 33 sectors, or 16896 bytes. Without them no listing can be had from the
  // image.
  images::sh(dir.dir, "head -c 10000 good.img > cut.img");
  // The refusal comes from the fake host and not from the permissions of the file, which is
  // created just below so that it can be found.
  host.sources.unreadable[dir.path("locked.img")] = "Permission denied";
  images::writebytes(dir.path("locked.img"), "");
  // The readable image comes last, so the run has to get past four failures to reach it. Its disk
  // is added and the status is 1 nevertheless.
  ASSERT_EQ(run({"-c", cat, dir.path("missing.img"), dir.path("text.img"), dir.path("cut.img"),
                 dir.path("locked.img"), dir.path("good.img")}),
            1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("missing.img") +
                               ": No such file or directory\n"
                               "dlrscan: " +
                               dir.path("text.img") +
                               ": not a FAT12 or FAT16 disk image (too short)\n"
                               "dlrscan: " +
                               dir.path("cut.img") +
                               ": the image is cut short: 10000 of the 1474560 bytes of its file "
                               "system are there, not even its"
                               " FATs and root directory\n"
                               "dlrscan: " +
                               dir.path("locked.img") + ": Permission denied\n");
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "GOOD       ");
  // Nothing is written when no source could be read.
  fs::remove(cat);
  EXPECT_EQ(run({"-c", cat, dir.path("text.img")}), 1);
  EXPECT_FALSE(fs::exists(cat));
}

TEST_F(ScanTest, ADamagedCatalogueIsLeftAsItIs) {
  // The file ends in the middle of its records: the header promises more than the three file
  // records that are there.
  const std::string damaged = catalogue(std::string(Existing) + "truncate file=3\n");
  images::writebytes(cat, damaged);
  image("one.img", "ONE");
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  // Disks and subdirectories are told by their last index, so 3 disks and 5 subdirectories show as
  // 2 and 4. The 3 is the file record at which reading failed.
  EXPECT_EQ(host.err.data.substr(0, host.err.data.find('\n')),
            "dlrscan: " + cat + ": Error reading database, nv, ns, nf = 2, 4, 3.");
  EXPECT_EQ(images::readbytes(cat), damaged);
}

TEST_F(ScanTest, MessagesCannotActOnTheTerminal) {
  // A source name from the command line: its controls show as '?', a byte
  // that is no UTF-8 as its code page 437 glyph.
  EXPECT_EQ(run({"-c", cat, dir.path("\x1b]0;t\x07\x9b.img")}), 1);
  // The escape and bell characters each turn into a question mark. The byte 0x9B cannot stand
  // alone in UTF-8 and is shown as the cent sign, its glyph in code page 437.
  EXPECT_EQ(host.err.data,
            "dlrscan: " + dir.path("?]0;t?\u00A2.img") + ": No such file or directory\n");
  // Names from a damaged catalogue.
  images::writebytes(cat, catalogue("disk \"\x9b"
                                    "2J\"\nfile \"\x1b[2J.\"\nfile B.TXT\ntruncate file=1\n"));
  image("one.img", "ONE");
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  // Names out of a catalogue are code page 437 from the start, so here the escape byte has a glyph
  // as well and shows as a left arrow, not as a question mark. The volume name is filled up to 11
  // characters, which accounts for the run of blanks behind 2J.
  EXPECT_EQ(
      host.err.data,
      "dlrscan: " + cat +
          ": Error reading database, nv, ns, nf = 0, 0, 1.\n"
          "dlrscan: " +
          cat +
          ": Last good, first bad: \u2190[2J. on \u00A22J         and B.TXT on \u00A22J        \n");
}

TEST_F(ScanTest, AFailedWriteLeavesTheCatalogueAndNoTemporaryFile) {
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT ::");
  // Lets the fake disk fail after 100 bytes, in the midst of the new catalogue. The old file has
  // to survive because the new one is written under another name first.
  host.disk.writelimit = 100;
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + cat + ": write error (full disk?); the file is as it was\n");
  // The summary appears only after a successful write; otherwise it would tell of disks that were
  // not added.
  EXPECT_EQ(host.out.data, "");
  EXPECT_EQ(images::readbytes(cat), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "README.TXT", "T.ARC",
                                               "one.img"}));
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
  // The backup's name is the catalogue's with .BAK as extension, so for X.BAK the two would be the
  // same file. The name is turned down only while backups are on.
  EXPECT_EQ(run({"-c", dir.path("X.BAK"), dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + dir.path("X.BAK") +
                ": a catalogue named .BAK would be its own backup; give it another name\n");
}

TEST_F(ScanTest, FoldersAreDisksWithShortNamesAndHostTimes) {
  // File times are turned into local time for the catalogue, so the zone is fixed to make the
  // expected times hold on any machine. The setting applies to the whole process and stays after
  // this test.
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::string top = dir.path("My Disk.v1");
  fs::create_directories(top + "/Long Folder Name/deep");
  images::makefile(top, "readme.txt", 10, "1991-07-08 09:10:12");
  // This time and the one of the letter below lie outside the years a FAT date can hold. They are
  // moved to the nearest end: 1975 becomes the first day of 1980, and 2150 the last day of 2107.
  images::makefile(top, ".hidden", 3, "1975-01-01 00:00:00");
  images::makefile(top, "Long Folder Name/deep/Letter to Mum.doc", 1234, "2150-01-01 00:00:00");
  // An archive under a name without .ARC. Its members are listed all the same, so it is the
  // contents that decide and not the extension.
  fs::copy_file(dir.path("T.ARC"), top + "/backup.dat");
  images::settime(top, "backup.dat", "1999-12-31 23:59:59");

  ASSERT_EQ(run({"-c", cat, top}), 0) << host.err.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  // Made from the folder's name: capitals, an underscore for the dot and a blank at the end to
  // fill the 11 characters.
  EXPECT_EQ(c.disks[0].name, "MY DISK_V1 ");
  EXPECT_EQ(subdirsof(c),
            (std::vector<std::string>{"0 Root", "0 \\LONGFO~1", "0 \\LONGFO~1\\DEEP"}));
  // The order follows the names on the host, .hidden, backup.dat, readme.txt, and the files of a
  // folder come before those of its subfolders. A name that fits 8.3 is only put in capitals,
  // while one that does not is cut to six characters with ~1 behind.
  EXPECT_EQ(render(c),
            (std::vector<std::string>{"MY DISK_V1 \\HIDDEN~1", "MY DISK_V1 \\BACKUP.DAT",
                                      "MY DISK_V1 \\BACKUP.DAT|A.TXT",
                                      "MY DISK_V1 \\BACKUP.DAT|B.DOC", "MY DISK_V1 \\README.TXT",
                                      "MY DISK_V1 \\LONGFO~1\\DEEP\\LETTER~1.DOC"}));
  // Times as the host has them, in the FAT range.
  EXPECT_EQ(c.files[0].date(), images::fatdate(1980, 1, 1));
  // Record 1 is BACKUP.DAT; its two members take records 2 and 3, so README.TXT is record 4 and
  // the letter record 5. The 59 seconds become 58 by the two-second steps.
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
  // Makes the folder count as a mount point with these total and free bytes. The total of the disk
  // is then the file system's and not the sum of the files, as it is for a plain folder.
  host.sources.mounts[top] = {1457664, 1213952};
  // The size in a record has 32 bits, so 5000000000 does not fit and is replaced by the largest
  // value, 4294967295, with a warning. The status stays 0, since the file is catalogued.
  host.sources.sizes[top + "/IO.SYS"] = 5'000'000'000;
  ASSERT_EQ(run({"-c", cat, "--name", "boot disk", top}), 0);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + top +
                ": IO.SYS: larger than 4 GB, catalogued with a size of 4294967295 bytes\n");
  Catalogue c = load(cat);
  EXPECT_EQ(c.disks[0].name, "BOOT DISK  ");
  EXPECT_EQ(c.disks[0].totalBytes(), 1457664u);
  EXPECT_EQ(c.disks[0].freeBytes(), 1213952u);
  // The folder holds IO.SYS and MSDOS.SYS, the system files of a DOS boot disk; the disk of the
  // first test, without them, is marked N.
  EXPECT_EQ(c.disks[0].bootable(), 'Y');
  EXPECT_EQ(c.files[0].size(), 4294967295u);
}

TEST_F(ScanTest, FoldersThatCannotBeCataloguedAreTold) {
  const std::string top = dir.path("disk");
  fs::create_directories(top + "/sub");
  images::makefile(top, "sub/secret.txt", 10, "1990-01-01 00:00:00");
  // Links to folders are followed, so this one leads from inside the folder back to its top.
  // Without a check the walk would not end.
  fs::create_directory_symlink(top, top + "/sub/loop");
  // A folder that contains itself fails as a whole, unlike one with unreadable entries: no disk is
  // added and no catalogue is made, although the file in it could be read.
  ASSERT_EQ(run({"-c", cat, top}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + top + ": sub/loop: the folder contains itself\n");
  EXPECT_FALSE(fs::exists(cat));
}

TEST_F(ScanTest, FolderEntriesThatCannotBeReadAreLeftOutAndTheRunEndsWithOne) {
  const std::string top = dir.path("disk");
  fs::create_directories(top + "/sub");
  fs::create_directories(top + "/locked");
  images::makefile(top, "readme.txt", 10, "1990-01-01 00:00:00");
  images::makefile(top, "sub/secret.txt", 10, "1990-01-01 00:00:00");
  // Three ways for an entry to drop out: a link to nothing, an unreadable file in a subfolder and
  // an unreadable folder. The disk is still added with the rest, and the status 1 tells that it is
  // not complete.
  fs::create_symlink(top + "/nothing", top + "/dangling");
  host.sources.unreadable[top + "/sub/secret.txt"] = "Permission denied";
  host.sources.unreadable[top + "/locked"] = "Permission denied";
  EXPECT_EQ(run({"-c", cat, top}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + top +
                               ": dangling: left out: No such file or directory\n"
                               "dlrscan: " +
                               top +
                               ": locked: left out: Permission denied\n"
                               "dlrscan: " +
                               top + ": sub/secret.txt: left out: Permission denied\n");
  // The new catalogue's folder gets its configuration and printer
  // definition after the disk's line.
  EXPECT_TRUE(
      host.out.data.starts_with("DISK         total 10  free 0  files 1  subdirectories 1  ARC "
                                "members 0  left out 3\nWrote the configuration "))
      << host.out.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  // \\LOCKED is missing from the table, while \\SUB stays although its one file was left out.
  EXPECT_EQ(subdirsof(c), (std::vector<std::string>{"0 Root", "0 \\SUB"}));
  EXPECT_EQ(render(c), std::vector<std::string>{"DISK \\README.TXT"});
  // Nothing left out: status 0.
  host.sources.unreadable.clear();
  fs::remove(top + "/dangling");
  EXPECT_EQ(run({"-c", dir.path("CAT2.DIR"), top}), 0) << host.err.data;
  // The second file brings the total to 20 bytes, and the folder that was locked now counts as a
  // subdirectory. No lines about a configuration or a printer definition follow, because the first
  // run has left both in the folder.
  EXPECT_EQ(host.out.data,
            "DISK         total 20  free 0  files 2  subdirectories 2  ARC members 0\n");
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
  // Making a loop device needs rights that a test machine may not grant, so the test is skipped
  // there and not failed.
  if (!made || device.empty()) GTEST_SKIP() << "no loop device can be made here";
  // Detaches the device in its destructor, so it is given back also when an ASSERT below returns
  // early from the test.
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

// -c: a name that exists is used as it is, a folder stands for the
// catalogue in it, any other name is completed from DISKLORE.DIR; what was
// looked for, and why it cannot be used, is told.
TEST_F(ScanTest, CatalogueNamesOnTheCommandLine) {
  image("one.img", "ONE");
  // With a configuration in place the runs write none, so the folder's listing changes only by
  // what the given name leads to.
  configure(100, 100, 100);
  fs::create_directories(dir.path("cats"));
  fs::create_directories(dir.path("X.DIR"));
  host.sources.unstattable[dir.path("locked/CAT.DIR")] = "Permission denied";
  // The second field does double duty: if it begins with \"dlrscan: \" it is the message expected,
  // otherwise the path of the catalogue that must have received the disk.
  struct Case {
    std::string given;
    std::string written;  // the catalogue that gets the disk, or the message
  } cases[] = {
      {dir.path("NEW"), dir.path("NEW.DIR")},
      {dir.path("PLAIN"), dir.path("PLAIN")},  // exists as given: no .DIR added
      {dir.path("plain"), dir.path("PLAIN")},  // case ignored
      {dir.path("cats"), dir.path("cats/DISKLORE.DIR")},
      {dir.path("cats/"), dir.path("cats/DISKLORE.DIR")},
      {dir.path("X"), "dlrscan: " + dir.path("X.DIR") + ": is a folder"},
      {dir.path("locked/CAT.DIR"),
       "dlrscan: " + dir.path("locked/CAT.DIR") + ": Permission denied"},
      {"Q:CAT.DIR", "dlrscan: Q:CAT.DIR: no such drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Removes what earlier cases created, so that completing a name is tested on a file that does
    // not exist. PLAIN is then written anew, since two cases need a file that does exist under
    // that very name.
    for (const char* f : {"NEW.DIR", "cats/DISKLORE.DIR"}) fs::remove(dir.path(f));
    images::writebytes(dir.path("PLAIN"), catalogue(Existing));
    const std::vector<std::string> before = names();
    if (c.written.starts_with("dlrscan: ")) {
      EXPECT_EQ(run({"-c", c.given, dir.path("one.img")}), 1);
      EXPECT_EQ(host.err.data, c.written + "\n");
      // A name that cannot be used must leave the folder as it was, without a half-made catalogue.
      EXPECT_EQ(names(), before);
      continue;
    }
    ASSERT_EQ(run({"-c", c.given, dir.path("one.img")}), 0) << host.err.data;
    Catalogue after = load(c.written);
    EXPECT_EQ(after.disks[after.numDisks - 1].name, "ONE        ");
    // Had the run added .DIR to a name that exists as given, this file would have appeared and
    // PLAIN would have been left alone.
    EXPECT_EQ(fs::exists(dir.path("PLAIN.DIR")), false);
  }
}

TEST_F(ScanTest, PartitionPicksTheDriveOfAHardDiskImage) {
  // Partition 1 a FAT12 file system, 5 another, the logical drive of extended 2.
  images::sh(
      dir.dir,
      "truncate -s 12M hd.img && mkfs.fat --offset=2048 -F 12 -n FIRST hd.img 2048 >/dev/null && "
      "mkfs.fat --offset=8192 -F 12 -n SECOND hd.img 2048 >/dev/null && "
      "mcopy -m -i hd.img@@4194304 README.TXT ::");
  std::string bytes = images::readbytes(dir.path("hd.img"));
  // Builds the partition tables over the file systems made above, counting in sectors of 512
  // bytes. The first entry starts at 2048. The second is an extended partition at 6144 with a
  // table of its own there, whose entry starts 2048 sectors further on: 6144 + 2048 = 8192, where
  // SECOND was formatted. That is also the offset 4194304 given to mcopy.
  images::setpartition(bytes, 0, 0, 0x01, 2048, 4096);
  images::setpartition(bytes, 0, 1, 0x05, 6144, 8192);
  images::setpartition(bytes, 6144, 0, 0x01, 2048, 4096);
  images::writebytes(dir.path("hd.img"), bytes);
  const std::string hd = dir.path("hd.img");
  ASSERT_EQ(run({"-c", cat, hd, "--partition", "5"}), 0) << host.err.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "SECOND     ");
  EXPECT_EQ(render(c), std::vector<std::string>{"SECOND \\README.TXT"});
  // Without it, the first FAT partition; a folder has none.
  fs::create_directories(dir.path("folder"));
  ASSERT_EQ(run({"-c", cat, hd}), 0) << host.err.data;
  EXPECT_EQ(load(cat).disks[1].name, "FIRST      ");
  // The sources tell the partition read, asked for or found.
  const std::vector<DiskSource> lines = sourcelines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].partition, 5u);
  EXPECT_EQ(lines[1].partition, 1u);
  // Partition 2 exists but is only the container of the logical drives, so it cannot be read as a
  // disk. The folder fails as well, since a partition number has no meaning for it; both are told
  // and nothing is added.
  EXPECT_EQ(run({"-c", cat, "-p", "2", hd, dir.path("folder")}), 1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + hd +
                ": partition 2 is an extended partition (2: extended (0x05)), which "
                "holds logical drives numbered from 5\n"
                "dlrscan: " +
                dir.path("folder") +
                ": a folder has no partitions (--partition is for hard disk images)\n");
}

// Every disk added is recorded in the sources file beside the catalogue:
// where it came from (the path made absolute, the member of an archive),
// what it was read as, and the size and time of the file read.
TEST_F(ScanTest, EachDiskAddedIsRecordedWithItsSource) {
  image("games1.img", "GAMES1", "mmd -i IMG ::SUB && mcopy -m -i IMG README.TXT ::SUB");
  image("two.img", "TWO");
  image("three.img", "THREE");
  fs::create_directories(dir.path("fold/inner"));
  // pair.zip holds disk images and should give a disk for each, while zipped.zip holds a folder of
  // plain files and should become one disk. The link tests that the recorded path is that of the
  // file behind it.
  images::sh(dir.dir,
             "cp README.TXT fold/inner && zip -q pair.zip two.img three.img && "
             "cd fold && zip -qr ../zipped.zip inner && cd .. && ln -s games1.img link.img");
  host.env["PWD"] = dir.dir;
  ASSERT_EQ(run({"-c", cat, dir.path("link.img"), dir.path("fold") + "/", dir.path("pair.zip"),
                 dir.path("zipped.zip")}),
            0)
      << host.err.data;
  const Catalogue c = load(cat);
  // Four sources give five disks, because pair.zip counts twice.
  ASSERT_EQ(c.numDisks, 5);
  const std::vector<DiskSource> lines = sourcelines();
  ASSERT_EQ(lines.size(), 5u);
  struct Want {
    std::string path, member;
    SourceKind kind;
  } want[] = {
      {"games1.img", "", SourceKind::Image},  // the link resolved
      {"fold", "", SourceKind::Folder},
      {"pair.zip", "two.img", SourceKind::Image},
      {"pair.zip", "three.img", SourceKind::Image},
      {"zipped.zip", "", SourceKind::Archive},
  };
  for (uint16_t d = 0; d < 5; ++d) {
    SCOPED_TRACE(d);
    const DiskSource& s = lines[d];
    EXPECT_EQ(s.disk, d);
    // The identity ties a line to the disk record it was written for, beyond the mere number.
    EXPECT_EQ(s.identity, identityof(c.disks[d]));
    EXPECT_EQ(s.path, fs::canonical(dir.path(want[d].path)).string());
    EXPECT_EQ(s.member, want[d].member);
    EXPECT_EQ(s.kind, want[d].kind);
    // 0 says that the source was read without a partition table, as these floppies, folders and
    // archives are.
    EXPECT_EQ(s.partition, 0u);
    EXPECT_EQ(s.digest.size(), 64u);
    // A folder is not a single file, so it has neither a size nor a time to record; the digest is
    // there for it all the same.
    if (s.kind == SourceKind::Folder) {
      EXPECT_FALSE(s.size);
      EXPECT_FALSE(s.modified);
      continue;
    }
    struct stat st;
    ASSERT_EQ(stat(s.path.c_str(), &st), 0);
    // For a disk out of an archive the path is that of the archive, so size and time are the
    // archive's too and the same for both of its images.
    EXPECT_EQ(s.size, static_cast<uint64_t>(st.st_size));
    EXPECT_EQ(s.modified,
              (SourceTime{st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)}));
  }
  // The two images of the archive are different disks.
  EXPECT_NE(lines[2].digest, lines[3].digest);
}

// --replace gives the disk's line the new scan's source; a disk added to a
// catalogue that has no sources file (made under DOS, by DLRJOIN) is the
// first line of a new one, the old disks without a source.
TEST_F(ScanTest, ReplaceUpdatesTheLineAndACatalogueWithoutSourcesGetsThem) {
  images::writebytes(cat, catalogue(Existing));
  image("work.img", "WORK", "mcopy -m -i IMG README.TXT ::");
  image("new.img", "NEW");
  ASSERT_EQ(run({"-c", cat, dir.path("new.img")}), 0) << host.err.data;
  std::vector<DiskSource> lines = sourcelines();
  ASSERT_EQ(lines.size(), 1u);
  // The catalogue now has four disks but one line: the number in the line, and not its position,
  // says which disk it belongs to.
  EXPECT_EQ(lines[0].disk, 3);
  EXPECT_EQ(lines[0].path, dir.path("new.img"));

  ASSERT_EQ(run({"-c", cat, "--replace", dir.path("work.img")}), 0) << host.err.data;
  lines = sourcelines();
  // WORK had no line until now. Replacing it adds one, placed before that of disk 3, since the
  // lines are kept in the order of the disks.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].disk, 1);
  EXPECT_EQ(lines[0].path, dir.path("work.img"));
  const std::string first = lines[0].digest;
  // The same disk again from another image with another file.
  image("work2.img", "WORK", "mcopy -m -i IMG A.TXT ::");
  ASSERT_EQ(run({"-c", cat, "--replace", dir.path("work2.img")}), 0) << host.err.data;
  lines = sourcelines();
  // Still two lines: the second replacement has taken over the line of disk 1 and not added
  // another.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].disk, 1);
  EXPECT_EQ(lines[0].path, dir.path("work2.img"));
  EXPECT_NE(lines[0].digest, first);
  // Read from the catalogue as it is now, so the line must have been renewed together with the
  // disk's record.
  EXPECT_EQ(lines[0].identity, identityof(load(cat).disks[1]));
  EXPECT_EQ(lines[1].path, dir.path("new.img"));
}

// A sources file that cannot be read whole is never written over: the run
// changes nothing; one that cannot be replaced leaves the catalogue as it
// was too.
TEST_F(ScanTest, ASourcesFileThatCannotBeReadOrWrittenStopsTheRun) {
  const std::string before = catalogue(Existing);
  images::writebytes(cat, before);
  image("one.img", "ONE");
  const std::string src = dir.path("CAT.SRC");
  // The first case has the right heading and a broken line, which is told with its number before
  // the verdict. The second lacks the heading, so no line of it is looked at.
  struct Case {
    std::string bytes;
    std::string messages;
  } cases[] = {
      {"DISKLORE sources 1\nbroken\n",
       "dlrscan: " + src +
           ": line 2: 1 fields where 13 are needed\n"
           "dlrscan: " +
           src + ": damaged; fix or remove it (the catalogue is not changed)\n"},
      {"something else\n",
       "dlrscan: " + src +
           ": not a sources file; fix or remove it (the catalogue is not changed)\n"},
  };
  for (const Case& k : cases) {
    images::writebytes(src, k.bytes);
    EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
    EXPECT_EQ(host.err.data, k.messages);
    EXPECT_EQ(images::readbytes(cat), before);
    EXPECT_EQ(images::readbytes(src), k.bytes);
  }
  // Read-only: neither file is changed.
  images::writebytes(src, "DISKLORE sources 1\n");
  // Replacing a file by renaming another over it depends on the rights to the folder and not on
  // those of the file, so read-only has to be noticed by the run itself. The catalogue must then
  // stay as it is too.
  fs::permissions(src, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + cat + ": its sources file " + src + ": read-only, not replaced\n");
  EXPECT_EQ(images::readbytes(cat), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "CAT.SRC", "README.TXT",
                                               "T.ARC", "one.img"}));
  // A full disk while the sources are written: neither.
  fs::permissions(src, fs::perms::owner_read | fs::perms::owner_write);
  // Earlier runs have added to the count of bytes written, so it goes back to 0. The limit leaves
  // room for the catalogue with one more empty disk but not for the sources file after it, and the
  // failure falls between the two.
  host.disk.written = 0;
  host.disk.writelimit = before.size() + 100;
  EXPECT_EQ(run({"-c", cat, dir.path("one.img")}), 1);
  EXPECT_EQ(host.err.data,
            "dlrscan: " + cat + ": its sources file " + src +
                ": write error (full disk?); neither it nor the catalogue is changed\n");
  EXPECT_EQ(images::readbytes(cat), before);
  EXPECT_EQ(images::readbytes(src), "DISKLORE sources 1\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.DOC", "CAT.DIR", "CAT.SRC", "README.TXT",
                                               "T.ARC", "one.img"}));
  // A catalogue named .SRC keeps none, and says so.
  host.disk.writelimit = SIZE_MAX;
  // The sources file takes the catalogue's name with .SRC, which here is the catalogue itself.
  // That costs the record of the sources but not the disk, so it is a notice and the status is 0.
  EXPECT_EQ(run({"-c", dir.path("ODD.SRC"), dir.path("one.img")}), 0);
  EXPECT_EQ(
      host.err.data,
      "dlrscan: " + dir.path("ODD.SRC") +
          ": a catalogue named .SRC keeps no sources file; the disks' sources are not recorded\n");
}

TEST_F(ScanTest, WrongCommandLinesEndWithStatusTwo) {
  // Each entry pairs arguments with the message they must give. Where an option has a long and a
  // short form, the message repeats the one that was typed, as the three entries for the partition
  // show.
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{}, "no SOURCE given"},
      {{"-c"}, "option -c needs a value"},
      {{"--frobnicate", "x"}, "unknown option --frobnicate"},
      {{"-rx", "x"}, "unknown option -x"},
      {{"--replace=yes", "x"}, "option --replace takes no value"},
      {{"--no-arc=1", "x"}, "option --no-arc takes no value"},
      {{"--name", "ABCDEFGHIJKL", "x"},
       "the volume name ABCDEFGHIJKL is longer than 11 characters"},
      {{"--name=", "x"}, "option --name needs a volume name"},
      {{"--partition", "0", "x"},
       "option --partition needs a partition number (1-4 primary, 5 and up logical), not 0"},
      {{"-p", "5a", "x"},
       "option -p needs a partition number (1-4 primary, 5 and up logical), not 5a"},
      {{"--partition=99999", "x"},
       "option --partition needs a partition number (1-4 primary, 5 and up logical), not 99999"},
  };
  for (const auto& [args, message] : table) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(host.err.data,
              "dlrscan: " + message + "\nTry 'dlrscan --help' for more information.\n");
  }
  ScanOptions opts;
  // Covers the short forms: two switches in one word, values joined to their letter or in the next
  // word, and -- after which \"-odd\" is a source and not an option.
  EXPECT_EQ(parsescanoptions({"-rq", "-cA.DIR", "-n", "lbl", "-p6", "--", "-odd"}, opts), "");
  EXPECT_TRUE(opts.replace && opts.quiet);
  EXPECT_EQ(opts.partition, 6u);
  EXPECT_EQ(opts.catalogue, "A.DIR");
  // The parser hands on the volume name in DOS form, so capitals are already in place here.
  EXPECT_EQ(opts.name, "LBL");
  EXPECT_EQ(opts.sources, std::vector<std::string>{"-odd"});
}

TEST_F(ScanTest, ProgressIsShownOnATerminalWhileManySourcesAreScanned) {
  image("a.img", "A");
  image("b.img", "B");
  // Progress goes out only when the host says its output is a terminal, which the other tests
  // leave off; their exact comparisons of the output rely on that.
  host.terminal = true;
  ASSERT_EQ(run({"-c", cat, dir.path("a.img"), dir.path("b.img")}), 0);
  const std::string& out = host.out.data;
  // The carriage return and \"Scanning 1 of 2: \" take 18 characters, so the comparison reaches
  // two characters into the path. More would depend on how a long path is shortened.
  EXPECT_EQ(out.substr(0, 20), "\rScanning 1 of 2: " + dir.path("a.img").substr(0, 2));
  // The line is cleared before the summaries.
  size_t cleared = out.rfind("\r\x1b[K");
  ASSERT_NE(cleared, std::string::npos);
  // Four characters make up the clearing sequence, so the summary of the first disk must begin
  // right behind it.
  EXPECT_EQ(out.substr(cleared + 4, 2), "A ");
  ASSERT_EQ(run({"-q", "-c", dir.path("CAT2.DIR"), dir.path("a.img"), dir.path("b.img")}), 0);
  EXPECT_EQ(host.out.data, "");

  // A long name with a C1 control (CSI) and UTF-8 letters: shown safe and
  // cut between characters.
  std::string odd =
      "\x9b"
      "2J";
  // Each of these letters takes two bytes, so the name is far longer in bytes than in columns, and
  // a cut at a fixed byte could fall inside a letter.
  for (int i = 0; i < 40; ++i) odd += "\xc3\xa9";  // é
  odd += ".img";
  image(odd, "C");
  host.out.data.clear();
  ASSERT_EQ(run({"-c", dir.path("CAT3.DIR"), dir.path(odd), dir.path("a.img")}), 0);
  // Searches from position 1 to get past the carriage return that opens the line; what lies before
  // the next one is the first progress line.
  std::string line = host.out.data.substr(0, host.out.data.find("\r", 1));
  ASSERT_EQ(line.substr(line.size() - 3), "\x1b[K");
  line.resize(line.size() - 3);
  EXPECT_EQ(line.find('\x9b'), std::string::npos) << line;
  size_t at = 0, chars = 0;
  while (at < line.size()) {
    // Steps through the line one character at a time, as nextutf8 moves `at` forward. A letter cut
    // in two would give no character and stop the test at that byte.
    std::optional<char32_t> cp = nextutf8(line, at);
    ASSERT_TRUE(cp) << "not UTF-8 at byte " << at << ": " << line;
    ++chars;
  }
  EXPECT_EQ(chars, 1u + 79u);  // the CR, then the line's 79 columns
  // Two bytes for the last letter and four for .img: the end of the name survives the shortening,
  // so the part left out lies before it.
  EXPECT_EQ(line.substr(line.size() - 6), "\xc3\xa9.img");
}

TEST_F(ScanTest, AnArchiveOfImagesAddsADiskForEachImageInMemberOrder) {
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT ::");
  image("two.img", "");
  image("three.img", "", "mcopy -m -i IMG T.ARC ::");
  // The order on the command line is the order in the archive, and the disks must follow it.
  // README.TXT is in between to show that a plain file is passed over once there are images.
  images::sh(dir.dir, "zip -q set.zip two.img one.img README.TXT three.img");
  ASSERT_EQ(run({"-c", cat, "--name", "GAME", dir.path("set.zip")}), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("set.zip") +
                               ": 1 member that is not a disk image was passed over\n");
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 3);
  // No label: --name, with a number from the second such disk on.
  EXPECT_EQ(c.disks[0].name, "GAME       ");
  // The label wins over --name. The number of the next disk counts the disks without a label and
  // not the members, so the third image is GAME2 and not GAME3.
  EXPECT_EQ(c.disks[1].name, "ONE        ");
  EXPECT_EQ(c.disks[2].name, "GAME2      ");
  EXPECT_EQ(render(c), (std::vector<std::string>{"ONE \\README.TXT", "GAME2 \\T.ARC",
                                                 "GAME2 \\T.ARC|A.TXT", "GAME2 \\T.ARC|B.DOC"}));
  EXPECT_EQ(host.out.data.substr(0, 6), "GAME  ");

  // Without --name: the members' names; an image that cannot be read is
  // told by its member's name and left out.
  // Its boot sector says the disk has 10 sectors.
  images::sh(dir.dir,
             "cp two.img bad.img && printf '\\012\\000' | dd of=bad.img bs=1 seek=19 conv=notrunc "
             "2>/dev/null && zip -q more.zip bad.img three.img");
  fs::remove(cat);
  // One member fails and the other is added, so the status is 1 but the catalogue exists. Bytes 19
  // and 20 of a boot sector hold the number of sectors, low byte first; octal 12 and 0 make it 10,
  // fewer than the FATs need.
  EXPECT_EQ(run({"-c", cat, dir.path("more.zip")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("more.zip") +
                               ": bad.img: damaged boot sector (no room for data clusters)\n");
  c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  EXPECT_EQ(c.disks[0].name, "THREE      ");
}

TEST_F(ScanTest, AnImageDiskCommentIsTheDisksCommentWhenItHasNone) {
  images::writebytes(cat, catalogue(Existing));
  // Makes a floppy image with the label, then writes its sectors again in the ImageDisk format
  // with a comment of two lines. The helper image x.img is made anew on each call.
  auto imd = [&](const std::string& name, const std::string& label) {
    image("x.img", label, "mcopy -m -i IMG README.TXT ::");
    const std::string flat = images::readbytes(dir.path("x.img"));
    imd::Layout layout = imd::floppylayout(flat.size());
    layout.comment = "Lotus 1-2-3 disk 1\r\nSerial 0042\r\n";
    images::writebytes(dir.path(name), imd::writeimd(flat, layout));
  };
  imd("new.imd", "NEWDISK");
  imd("work.imd", "WORK");
  imd("last.imd", "LAST");
  ASSERT_EQ(run({"-c", cat, "--replace", dir.path("new.imd"), dir.path("work.imd"),
                 dir.path("last.imd")}),
            0)
      << host.err.data;
  const std::vector<std::string> r = render(load(cat));
  // WORK keeps its own comment; LAST had none and NEWDISK is new: they
  // take the image's.
  auto has = [&](const std::string& line) {
    return std::find(r.begin(), r.end(), line) != r.end();
  };
  EXPECT_TRUE(has("WORK disk #Work disk @Business"));
  EXPECT_FALSE(has("WORK disk #Lotus 1-2-3 disk 1"));
  for (const std::string disk : {"LAST", "NEWDISK"}) {
    SCOPED_TRACE(disk);
    auto first = std::find(r.begin(), r.end(), disk + " disk #Lotus 1-2-3 disk 1");
    // The two checks keep the look at first[1] within the vector; ASSERT is needed, since going on
    // would read past its end.
    ASSERT_NE(first, r.end());
    ASSERT_NE(first + 1, r.end());
    // A comment of two lines becomes two comment records, one behind the other in the order of the
    // lines.
    EXPECT_EQ(first[1], disk + " disk #Serial 0042");
    EXPECT_TRUE(has(disk + " \\README.TXT"));
  }
}

TEST_F(ScanTest, AnIsoImageIsADisk) {
  images::sh(dir.dir,
             "mkdir -p cd/DOCS && cp -p README.TXT cd/DOCS && cp -p T.ARC cd && "
             "genisoimage -quiet -V SHAREWARE_1994 -o cd.iso cd");
  ASSERT_EQ(run({"-c", cat, dir.path("cd.iso")}), 0) << host.err.data;
  Catalogue c = load(cat);
  ASSERT_EQ(c.numDisks, 1);
  // The label has 14 characters and is cut to the 11 of a volume name.
  EXPECT_EQ(c.disks[0].name, "SHAREWARE_1");
  // Nothing can be added to an ISO image, so its total is the size of the file and its free space
  // 0.
  EXPECT_EQ(c.disks[0].totalBytes(), fs::file_size(dir.path("cd.iso")));
  EXPECT_EQ(c.disks[0].freeBytes(), 0u);
  EXPECT_EQ(render(c), (std::vector<std::string>{"SHAREWARE_1 \\T.ARC", "SHAREWARE_1 \\T.ARC|A.TXT",
                                                 "SHAREWARE_1 \\T.ARC|B.DOC",
                                                 "SHAREWARE_1 \\DOCS\\README.TXT"}));
}

TEST_F(ScanTest, DamagedArchivesAndImagesLeaveTheCatalogueAsItWas) {
  image("one.img", "ONE", "mcopy -m -i IMG README.TXT ::");
  images::sh(dir.dir,
             "zip -q a.zip one.img && tar czf a.tgz one.img && mkdir cd && cp README.TXT cd && "
             "genisoimage -quiet -o cd.iso cd");
  const std::string zip = images::readbytes(dir.path("a.zip")),
                    tgz = images::readbytes(dir.path("a.tgz"));
  std::string loop = images::readbytes(dir.path("cd.iso"));
  // The root's record of itself as a folder named A: a folder inside itself.
  {
    // The volume descriptor of an ISO 9660 image is sector 16 of 2048 bytes, with the root's
    // directory record at byte 156. Its sector number starts 2 bytes into the record, at 158.
    // Reading the lowest byte alone is enough while the root lies before sector 256, as it does in
    // so small an image.
    const size_t root = 2048 * static_cast<uint8_t>(loop[16 * 2048 + 158]);
    // A directory begins with the records of itself and its parent. The first byte of a record is
    // its length and both have the same, so twice that length leads to the third record, the first
    // real entry.
    const size_t self = root, entry = root + static_cast<uint8_t>(loop[root]) * 2;
    std::string record = loop.substr(self, static_cast<uint8_t>(loop[self]));
    // Byte 25 holds the flags, where 2 marks a directory, and byte 33 is the first of the name.
    // The copy keeps the root's sector number, so A leads back to the root.
    record[25] = 2;
    record[33] = 'A';
    loop.replace(entry, record.size(), record);
    // A length of 0 ends the records in a sector, so the remains of the entry written over are not
    // read.
    loop[entry + record.size()] = 0;
  }
  struct Case {
    const char* what;
    std::string name, bytes, reason;
  };
  // `reason` is only the beginning of the message: what follows the opening bracket for a damaged
  // archive is not compared.
  const Case table[] = {
      {"a zip cut short", "cut.zip", zip.substr(0, zip.size() - 30), "a damaged archive ("},
      {"a tar.gz cut short", "cut.tgz", tgz.substr(0, tgz.size() / 2), "a damaged archive ("},
      {"an ImageDisk image without its header's end", "bad.imd",
       "IMD 1.18: 25/12/2026 14:05:09\r\n", "damaged ImageDisk header (no end mark 0x1A)"},
      {"an ISO image whose folder contains itself", "loop.iso", loop,
       "the directory A contains itself"},
  };
  const std::string before = catalogue(Existing);
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    images::writebytes(cat, before);
    images::writebytes(dir.path(t.name), t.bytes);
    EXPECT_EQ(run({"-c", cat, dir.path(t.name)}), 1);
    // A search from the end limited to position 0 finds the text only at the very start, so this
    // asks whether the message begins with it.
    EXPECT_EQ(host.err.data.rfind("dlrscan: " + dir.path(t.name) + ": " + t.reason, 0), 0u)
        << host.err.data;
    EXPECT_EQ(images::readbytes(cat), before);
    // A backup is made only together with a replacement, so one here would mean that the run had
    // gone as far as writing.
    EXPECT_FALSE(fs::exists(dir.path("CAT.BAK")));
    fs::remove(dir.path(t.name));
  }
}

TEST_F(ScanTest, FilesFromNamesTheSourcesOneALineOrSeparatedByNul) {
  image("one.img", "ONE");
  image("two.img", "TWO");
  image("three.img", "THREE");
  // The list has an empty line, which is passed over, and a line ending in CR and LF, whose CR
  // must not become part of the name.
  images::writebytes(dir.path("list.txt"),
                     dir.path("two.img") + "\n\n" + dir.path("three.img") + "\r\n");
  ASSERT_EQ(run({"-c", cat, dir.path("one.img"), "--files-from", dir.path("list.txt")}), 0)
      << host.err.data;
  Catalogue c = load(cat);
  // The source on the command line comes before those of the list, so ONE is disk 0.
  ASSERT_EQ(c.numDisks, 3);
  EXPECT_EQ(c.disks[1].name, "TWO        ");
  EXPECT_EQ(c.disks[2].name, "THREE      ");

  // find -print0: names that may hold a line feed.
  image("new\nline.img", "ODD");
  fs::remove(cat);
  // With -0 a line feed is part of the name. The last name has no NUL behind it and must count all
  // the same.
  images::writebytes(dir.path("list0"),
                     dir.path("two.img") + std::string(1, '\0') + dir.path("new\nline.img"));
  ASSERT_EQ(run({"-c", cat, "--files-from=" + dir.path("list0"), "-0"}), 0) << host.err.data;
  c = load(cat);
  ASSERT_EQ(c.numDisks, 2);
  EXPECT_EQ(c.disks[1].name, "ODD        ");

  EXPECT_EQ(run({"-c", cat, "--files-from", dir.path("missing.txt")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("missing.txt") + ": No such file or directory\n");
  // A list that can be read but holds only empty lines is an error of its own, so that a run
  // without any source does not pass for a success.
  images::writebytes(dir.path("empty.txt"), "\n\n");
  EXPECT_EQ(run({"-c", cat, "--files-from", dir.path("empty.txt")}), 1);
  EXPECT_EQ(host.err.data, "dlrscan: " + dir.path("empty.txt") + ": names no source\n");
  // -0 without a list is a mistake in the command line and gives status 2, while a list that is
  // missing or empty gives 1.
  EXPECT_EQ(run({"-c", cat, "-0", dir.path("one.img")}), 2);
  EXPECT_NE(host.err.data.find("-0 goes with --files-from"), std::string::npos) << host.err.data;
}

TEST_F(ScanTest, SplitFillsEachCatalogueAndGoesOnIntoTheNext) {
  // Room for 3 disks a catalogue; each image one file.
  configure(3, 100, 100, false);
  std::vector<std::string> args = {"-c", cat, "--split"};
  for (int i = 1; i <= 7; ++i) {
    image("d" + std::to_string(i) + ".img", "DISK" + std::to_string(i),
          "mcopy -m -i IMG README.TXT ::");
    args.push_back(dir.path("d" + std::to_string(i) + ".img"));
  }
  // CAT2.DIR is there with one disk: it is added to while it has room.
  const std::string cat2 = dir.path("CAT2.DIR"), cat3 = dir.path("CAT3.DIR");
  // The disk already there leaves room for two more, so seven images spread as 3, 2 and 2. Had the
  // run taken CAT2.DIR for a file to pass over or replace, the lists below would differ.
  images::writebytes(cat2, catalogue("disk KEPT\nfile K.TXT\n"));
  ASSERT_EQ(run(args), 0) << host.err.data;
  EXPECT_EQ(host.err.data, "");
  auto volumes = [&](const std::string& path) {
    std::vector<std::string> out;
    Catalogue c = load(path);
    for (uint16_t d = 0; d < c.numDisks; ++d) out.push_back(c.disks[d].name.substr(0, 5));
    return out;
  };
  EXPECT_EQ(volumes(cat), (std::vector<std::string>{"DISK1", "DISK2", "DISK3"}));
  EXPECT_EQ(volumes(cat2), (std::vector<std::string>{"KEPT ", "DISK4", "DISK5"}));
  EXPECT_EQ(volumes(cat3), (std::vector<std::string>{"DISK6", "DISK7"}));
  // Each catalogue has the sources of its own disks, numbered in it.
  auto sources = [&](const std::string& path) {
    std::vector<std::string> out;
    CatalogueSources found = readcataloguesources(host.files(), path);
    for (const DiskSource& s : found.file.lines)
      out.push_back(std::to_string(s.disk) + " " + lastpart(s.path));
    return out;
  };
  EXPECT_EQ(sources(cat), (std::vector<std::string>{"0 d1.img", "1 d2.img", "2 d3.img"}));
  // The numbers begin at 1: KEPT is disk 0 of this catalogue and has no line, since its source is
  // not known.
  EXPECT_EQ(sources(cat2), (std::vector<std::string>{"1 d4.img", "2 d5.img"}));
  EXPECT_EQ(sources(cat3), (std::vector<std::string>{"0 d6.img", "1 d7.img"}));
  // The summary names each catalogue after its disks.
  std::vector<std::string> wrote;
  std::istringstream out(host.out.data);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("Wrote ", 0) == 0) wrote.push_back(line);
  // The printer definition is told once, behind the first catalogue that was created. CAT2.DIR was
  // there before, and by the time CAT3.DIR is made the folder has the definition. The
  // configuration was written by the test, so no line speaks of it.
  EXPECT_EQ(wrote, (std::vector<std::string>{
                       "Wrote " + cat + ": 3 disks added, 3 disks and 3 files in all",
                       "Wrote the printer definition " + dir.path("DLRPRINT.DEF") +
                           ": a plain 80-column printer",
                       "Wrote " + cat2 + ": 2 disks added, 3 disks and 3 files in all",
                       "Wrote " + cat3 + ": 2 disks added, 2 disks and 2 files in all"}));

  // A disk no catalogue of these limits holds is told; the others go on.
  configure(3, 100, 2, false);
  // Three files are more than a catalogue limited to 2 can take even when empty, so going on into
  // the next one would not help.
  image("big.img", "BIG", "mcopy -m -i IMG README.TXT A.TXT B.DOC ::");
  fs::remove(cat);
  fs::remove(cat2);
  fs::remove(cat3);
  EXPECT_EQ(run({"-c", cat, "--split", dir.path("big.img"), dir.path("d1.img")}), 1);
  EXPECT_EQ(
      host.err.data,
      "dlrscan: " + dir.path("big.img") +
          ": not added: 3 files and 0 subdirectories, more than a catalogue of 2 files and 100"
          " subdirectories holds\n");
  EXPECT_EQ(volumes(cat), std::vector<std::string>{"DISK1"});
  // The disk that fits nowhere must not have opened a second catalogue, nor kept d1.img out of the
  // first.
  EXPECT_FALSE(fs::exists(cat2));
}

}  // namespace
}  // namespace dlr
