/*
 * Drives runjoin from typed keys to finished files on an in-memory drive, then compares the exit
 * status, the screen transcript and the bytes of the output. Text descriptions passed through
 * catalogue() supply both the inputs and the expected results, so one comparison covers a whole
 * file. The renumbering and the count limits are also tested directly, without a console. Several
 * tests run the merge more than once on one drive, so they clear the screen bytes, the write
 * counter or the earlier output in between. An output left in place would end the next run with
 * "File already exists".
 */
#include "dlrjoin/merge.h"

#include <gtest/gtest.h>

#include <string>

#include "common/catalogue/sources.h"
#include "common/platform/memorystream.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"
#include "tests/support/transcript.h"

namespace dlr {
namespace {

using namespace std::string_literals;

struct JoinTest : DriveTest<HostConsoleTest<ScreenSettings>> {
  JoinTest() : DriveTest(ConsoleForm::Early) {}

  /// Runs the merge with the keys typed; the exit status.
  int run(const std::string& script) {
    // Starts a new script from its first key, which lets a test call run in a loop and compare
    // host.keys.pos with the length of a single script.
    keys(script);
    try {
      return runjoin(con);
    } catch (const FakeExit& e) {
      // Running out of keys exits with status 1, the same as an ordinary error. Without this
      // failure a script that is too short could satisfy a test that expects 1.
      ADD_FAILURE() << "ran out of keys";
      return e.status;
    }
  }

  /// Inputs A.DIR and B.DIR, output OUT.DIR, then the two categories.
  int merge(const std::string& first, const std::string& second, const std::string& category1 = "",
            const std::string& category2 = "") {
    // Both inputs are rewritten on each call, but an OUT.DIR from an earlier call stays, so a test
    // that merges twice must remove it itself.
    dir.write("A.DIR", first);
    dir.write("B.DIR", second);
    // Five answers, each ended by a return, so an empty category is a bare return. A run that
    // stops early leaves the later answers unread.
    return run("d:a.dir\rd:b.dir\rd:out.dir\r" + category1 + "\r" + category2 + "\r");
  }

  // The qualified name is needed because this member hides the free function of the same name.
  std::string transcript() const { return dlr::transcript(host.screen.bytes); }

  // Empty when the file does not exist, so a test can tell a missing output from one of zero
  // length.
  std::optional<std::string> output() const { return dir.read("OUT.DIR"); }
};

// Counts as 2 disks, 2 subdirectories (the root and \UTIL) and 5 files, since a comment record is
// counted among the files. Parents of members count those records from 0: diskcomment is 0,
// EDIT.EX 1 and TOOLS.ARC 2, so SORT.EXE lies in TOOLS.ARC.
const char* const FirstInput = R"(
disk ONE files=3 subdirs=1
disk TWO files=1 subdirs=0
subdir \UTIL disk=0
diskcomment "Disk one" disk=0
file EDIT.EX disk=0 size=25307 nametail=XY exttail=Z
file TOOLS.ARC disk=0 dir=1 size=40000 category=TOOLS
file SORT.EXE disk=0 member=2 comment="A sorter"
file README.TXT disk=1
)";

// Comment records stand between the files here, so they shift the numbers: PAC.ARC is record 5
// counted from 0, and PAC.DOC names it as its parent. With the root there are 3 subdirectories and
// 7 file records.
const char* const SecondInput = R"(
disk THREE files=1 subdirs=1
disk FOUR files=5 subdirs=1
subdir \GAMES disk=0
subdir \DOCS disk=1
file AUTOEXEC.BAT disk=1
file GAME.EXE disk=0 dir=1 comment="Shoot"
file NOTES.TXT disk=1 dir=2 category=PAPERS
diskcomment "Disk four" disk=1
dircomment 2 "All the docs" disk=1
file PAC.ARC disk=1 dir=2 size=1234
file PAC.DOC disk=1 member=5 comment=Inside
)";

// The same records renumbered: disks +2, subdirectories +1 (the second
// root is folded), members' parents +5.
const char* const MergedOutput = R"(
disk ONE files=3 subdirs=1
disk TWO files=1 subdirs=0
disk THREE files=1 subdirs=1
disk FOUR files=5 subdirs=1
subdir \UTIL disk=0
subdir \GAMES disk=2
subdir \DOCS disk=3
diskcomment "Disk one" disk=0
file EDIT.EX disk=0 size=25307 nametail=XY exttail=Z
file TOOLS.ARC disk=0 dir=1 size=40000 category=TOOLS
file SORT.EXE disk=0 member=2 comment="A sorter"
file README.TXT disk=1
file AUTOEXEC.BAT disk=3
file GAME.EXE disk=2 dir=2 comment="Shoot"
file NOTES.TXT disk=3 dir=3 category=PAPERS
diskcomment "Disk four" disk=3
dircomment 3 "All the docs" disk=3
file PAC.ARC disk=3 dir=3 size=1234
file PAC.DOC disk=3 member=10 comment=Inside
)";

// What the user sees of that merge.
const char* const MergedTranscript =
    "DISKLORE database merging utility version 3.3 March 27, 1988\n"
    "\n"
    "Standard version for most MS/PC-DOS machines\n"
    "Enter name of first input database: D:A.DIR\n"
    "2 disks, 2 subdirectories, 5 files\n"
    "Enter name of second input database: D:B.DIR\n"
    "2 disks, 3 subdirectories, 7 files\n"
    "Enter name for merged database: D:OUT.DIR\n"
    "\n"
    "You may specify common categories to be assigned to all files from\n"
    "each database, or just hit return if you do not want to do this.\n"
    "In any case, existing categories will not be overwritten\n"
    "Enter common category for first database: \n"
    "Enter common category for second database: \n"
    "** Done **\n";

TEST_F(JoinTest, MergesAndRenumbersTheSecondInput) {
  EXPECT_EQ(merge(catalogue(FirstInput), catalogue(SecondInput)), 0);
  // Comparing whole files checks the order of the records too. NOTES.TXT goes from disk 1,
  // directory 2 to disk 1 + 2 = 3, directory 2 + (2 - 1) = 3, while AUTOEXEC.BAT in the root names
  // no directory before or after.
  EXPECT_EQ(output(), catalogue(MergedOutput));
  EXPECT_EQ(transcript(), MergedTranscript);
}

TEST_F(JoinTest, SecondInputMemberKeepsItsMarkAndPointsAtItsArcFile) {
  // The member's disk word 0x8001 becomes 0x8001 + nv1 and its parent, file
  // 5 of the second input, becomes nf1 + 5.
  ASSERT_EQ(merge(catalogue(FirstInput), catalogue(SecondInput)), 0);
  // Reading the output back through the record readers checks the stored words themselves,
  // independently of how catalogue() would encode the expected text.
  MemoryStream in(*output());
  DatabaseHeader h;
  ASSERT_EQ(readheader(h, in), HeaderStatus::Ok);
  DiskRecord d;
  SubdirRecord s;
  FileRecord f;
  // The sections follow one another in the stream, so each loop must use up its whole count before
  // the next begins. The root has a record of its own and is included in numSubdirs. After the
  // last loop f holds the final file record, PAC.DOC.
  for (int i = 0; i < h.numDisks; ++i) ASSERT_TRUE(readdisk(d, in));
  for (int i = 0; i < h.numSubdirs; ++i) ASSERT_TRUE(readsubdir(s, in));
  for (int i = 0; i < h.numFiles; ++i) ASSERT_TRUE(readfile(f, false, in));
  EXPECT_EQ(f.block.name(), "PAC");
  EXPECT_EQ(f.block.disk(), 0x8003);
  EXPECT_EQ(f.block.parent(), 5 + 5);
}

TEST(Renumbering, FileReferencesOfTheSecondInput) {
  // The first input has 3 disks, 5 subdirectories and 100 file records. Disks move by 3 and
  // parents of members by 100, but subdirectories only by 5 - 1 = 4, because both inputs share one
  // root in the result.
  const Renumbering r{3, 5, 100};
  struct Case {
    uint16_t disk, parent, newDisk, newParent;
  };
  // The member mark is looked at after the disk word has been moved. 0x7FFE + 3 gives 0x8001, so
  // parent 1 moves by 100 and not by 4. 0xFFFE + 3 wraps to 1, which has no mark, so 0xFFF0 moves
  // by 4 to 0xFFF4.
  const Case cases[] = {
      {0, 0, 3, 0},                      // root stays root
      {1, 2, 4, 6},                      // subdirectory 2 becomes ns1 + 1
      {0x8001, 5, 0x8004, 105},          // member: mark kept, parent + nf1
      {0x7FFE, 1, 0x8001, 101},          // a carry into bit 15 makes it a member: 16-bit sums
      {0xFFFE, 0xFFF0, 0x0001, 0xFFF4},  // wraps in 16 bits
  };
  for (const Case& c : cases) {
    FileBlock b;
    b.setName("X");
    b.setDisk(c.disk);
    b.setParent(c.parent);
    renumberfile(r, b);
    EXPECT_EQ(b.disk(), c.newDisk) << c.disk;
    EXPECT_EQ(b.parent(), c.newParent) << c.disk;
    // The name is compared as well, to show that only the two reference words change.
    EXPECT_EQ(b.name(), "X");
  }
  // A subdirectory record names its disk without a member mark, so its number just moves by the
  // first input's disks: 2 + 3 = 5.
  EXPECT_EQ(renumbersubdirdisk(r, 2), 5);
}

TEST(Renumbering, MergedCountsMustFitTheFormat) {
  auto header = [](uint16_t nv, uint16_t ns, uint16_t nf) {
    DatabaseHeader h;
    h.numDisks = nv;
    h.numSubdirs = ns;
    h.numFiles = nf;
    return h;
  };
  struct Case {
    DatabaseHeader a, b;
    bool fits;
  };
  // One root is folded away, so 40000 + 25535 subdirectories make 65534, while files add up in
  // full: 40000 + 25534 is the same limit. In the last row the file counts add up to 131068, which
  // cut to 16 bits is 65532 and would seem to fit, so the sum has to be made in a wider type.
  const Case cases[] = {
      {header(1, 1, 0), header(1, 1, 0), true},
      {header(16384, 1, 0), header(16384, 1, 0), true},   // disks 0..32767
      {header(16384, 1, 0), header(16385, 1, 0), false},  // disk 32768 would be a member mark
      {header(0, 40000, 0), header(0, 25535, 0), true},   // 65534 subdirectories
      {header(0, 40000, 0), header(0, 25536, 0), false},  // 65535 reads as damage
      {header(0, 1, 40000), header(0, 1, 25534), true},
      {header(0, 1, 40000), header(0, 1, 25535), false},
      {header(0, 1, 0xFFFE), header(0, 1, 0xFFFE), false},
  };
  // The 16-bit counts are promoted to int in the message, so it shows the true sums. Its
  // subdirectory figure still counts both roots.
  for (const Case& c : cases)
    EXPECT_EQ(mergefits(c.a, c.b), c.fits)
        << c.a.numDisks + c.b.numDisks << " " << c.a.numSubdirs + c.b.numSubdirs << " "
        << c.a.numFiles + c.b.numFiles;
}

TEST_F(JoinTest, CommonCategoriesFillOnlyBlankCategoryFlags) {
  // Covers a comment record, a file without a category, one with its own, and one with only a
  // comment, so filling the category must not depend on the comment.
  const char* first = R"(
disk ONE
diskcomment "About one"
file A.TXT
file B.TXT category=KEEP
file C.TXT comment=note
)";
  const char* second = R"(
disk TWO
subdir \S
dircomment 1 "About S"
file D.TXT dir=1 category=Mine
)";
  // The first category reaches the records of the first input only, the second those of the
  // second. KEEP and Mine stay as they are, and comment records are filled like files.
  ASSERT_EQ(merge(catalogue(first), catalogue(second), "Games", "Docs"), 0);
  // The first input has just its root, so the second's subdirectories move by 1 - 1 = 0 and dir=1
  // stays, while its disk 0 becomes 1.
  EXPECT_EQ(output(), catalogue(R"(
disk ONE
disk TWO
subdir \S disk=1
diskcomment "About one" disk=0 category=Games
file A.TXT disk=0 category=Games
file B.TXT disk=0 category=KEEP
file C.TXT disk=0 comment=note category=Games
dircomment 1 "About S" disk=1 category=Docs
file D.TXT disk=1 dir=1 category=Mine
)"));
  // A category is echoed in the case it was typed, unlike the database names, which the
  // transcripts show in capitals.
  EXPECT_NE(transcript().find("Enter common category for first database: Games\n"),
            std::string::npos);

  // The name must be free again, or the second merge would stop before it reaches the category
  // prompts.
  ASSERT_TRUE(host.files().remove("D:OUT.DIR"));
  // ESC at a category prompt means no category and the merge goes on; at a prompt for a database
  // name it ends the run with status 1.
  ASSERT_EQ(merge(catalogue(first), catalogue(second), "", "\x1b"), 0);  // ESC: none either
  EXPECT_EQ(output(), catalogue(R"(
disk ONE
disk TWO
subdir \S disk=1
diskcomment "About one" disk=0
file A.TXT disk=0
file B.TXT disk=0 category=KEEP
file C.TXT disk=0 comment=note
dircomment 1 "About S" disk=1
file D.TXT disk=1 dir=1 category=Mine
)"));
}

TEST_F(JoinTest, PresentFlagsOfAnyKindAreWrittenAsC) {
  // The comment and category flags here are not the usual ones, yet both texts must come through,
  // and the output must carry the flags that catalogue() writes by default. SECOND changes
  // nothing, as the second input has no file records.
  ASSERT_EQ(
      merge(
          catalogue("disk ONE\nfile A.TXT commentflag=x comment=odd categoryflag=0 category=cat\n"),
          catalogue("disk TWO\n"), "", "SECOND"),
      0);
  EXPECT_EQ(output(),
            catalogue("disk ONE\ndisk TWO\nfile A.TXT disk=0 comment=odd category=cat\n"));
}

std::vector<std::string> duplicatelines(const std::string& transcript) {
  std::vector<std::string> lines;
  // Searching on from at + 1 finds the next message without meeting the same one again. If the
  // last line had no line end, substr would simply take the rest of the text.
  for (size_t at = transcript.find("Error: duplicate"); at != std::string::npos;
       at = transcript.find("Error: duplicate", at + 1))
    lines.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  return lines;
}

TEST_F(JoinTest, EachDuplicateVolumeNameIsReportedOnceInSortedOrder) {
  struct Case {
    const char* first;
    const char* second;
    std::vector<std::string> reported;
  };
  // Names are shown padded to 11 characters. In the third case ZED comes first in the input, but
  // ALPHA is reported first, each once although it occurs three times, and MID is not reported.
  // WORK, WORK1 and WORK2 share a beginning without being duplicates.
  const Case cases[] = {
      {"disk WORK\n", "disk WORK\n", {"Error: duplicate volume name WORK       "}},
      {"disk WORK\ndisk WORK\n", "disk WORK\n", {"Error: duplicate volume name WORK       "}},
      {"disk ZED\ndisk ALPHA\ndisk ZED\ndisk ALPHA\n",
       "disk ALPHA\ndisk MID\ndisk ZED\n",
       {"Error: duplicate volume name ALPHA      ", "Error: duplicate volume name ZED        "}},
      {"disk WORK\ndisk WORK1\n", "disk WORK2\n", {}},
      {"disk \"WORK\\n\" raw\n", "disk WORK\n", {}},  // a short name differs from the padded one
      {"", "disk SOLO\n", {}},
  };
  for (const Case& c : cases) {
    host.screen.bytes.clear();
    // The result is ignored because there is no output to remove before the first case.
    host.files().remove("D:OUT.DIR");
    ASSERT_EQ(merge(catalogue(c.first), catalogue(c.second)), 0) << c.first;
    EXPECT_EQ(duplicatelines(transcript()), c.reported) << c.first;
    // A duplicate name is only a warning: the merge still completes and returns 0.
    EXPECT_NE(transcript().find("** Done **\n"), std::string::npos);
  }
}

TEST_F(JoinTest, DuplicateNameIsShownAsDataNotAsControls) {
  // Both disks carry the same name with a tab and an escape sequence in it, so that the duplicate
  // message has to print it.
  ASSERT_EQ(
      merge(catalogue("disk \"A\\tB\\x1b[2J\" raw\n"), catalogue("disk \"A\\tB\\x1b[2J\" raw\n")),
      0);
  // The screen records text and control bytes apart. The name must arrive unchanged as text; sent
  // as a control, ESC [2J would clear a real terminal.
  EXPECT_NE(host.screen.textbytes.find("A\tB\x1b[2J"), std::string::npos);
  EXPECT_EQ(host.screen.controlbytes.find("\x1b[2J"), std::string::npos);
}

TEST_F(JoinTest, ErrorsStopWithStatusOneAndNoOutput) {
  const std::string good = catalogue("disk ONE\nfile A.TXT\n");
  const std::string release1 =
      "This is a release 1 database.  It must be loaded and resaved by\n"
      "any DISKLORE 2.xx or 3.xx version to convert it to a form which this\n"
      "routine can handle.\n"
      "Bad version\n";
  struct Case {
    std::string first, second, keys, ending;
  };
  // The rows follow the order of the dialogue: first input, second input, output name, merged
  // counts. The limits are just passed: 20000 + 12769 disks make 32769, 40000 + 25536 - 1
  // subdirectories make 65535, and 0xFFFE + 1 files also make 65535. These fail after the second
  // input's counts are shown and before an output name is asked.
  const Case cases[] = {
      {good, good, "\r", "database: \nNeed a file name!\n"},
      {good, good, "d:a\x1b", "database: D:A*** Command aborted ***\nNeed a file name!\n"},
      {good, good, "d:none.dir\r", "D:NONE.DIR\nCan't open file\n"},
      {good, good, "z:a.dir\r", "Z:A.DIR\nCan't open file\n"},
      {"DISKLORF\n3.32\n", good, "d:a.dir\r", "D:A.DIR\nNot a DISKLORE database!\n"},
      {catalogue("version 1.00\ndisk ONE\n"), good, "d:a.dir\r", "D:A.DIR\n" + release1},
      {"DISKLORE\n1", good, "d:a.dir\r", "D:A.DIR\nError reading input file\n"},
      {"", good, "d:a.dir\r", "D:A.DIR\nError reading input file\n"},
      {catalogue("header files=0xFFFF\n"), good, "d:a.dir\r",
       "D:A.DIR\nError reading input file\n"},
      {catalogue("header subdirs=0\n"), good, "d:a.dir\r", "D:A.DIR\nError reading input file\n"},
      {good, good, "d:a.dir\r\x1b",
       "second input database: *** Command aborted ***\nNeed a file name!\n"},
      {good, "", "d:a.dir\rd:b.dir\r", "D:B.DIR\nError reading input file\n"},
      {good, "XDISKLORE\n", "d:a.dir\rd:b.dir\r", "D:B.DIR\nNot a DISKLORE database!\n"},
      {good, catalogue("version 1.2\n"), "d:a.dir\rd:b.dir\r", "D:B.DIR\n" + release1},
      {good, catalogue("header disks=0xFFFF\n"), "d:a.dir\rd:b.dir\r",
       "D:B.DIR\nError reading input file\n"},
      {good, catalogue("header subdirs=0\n"), "d:a.dir\rd:b.dir\r",
       "D:B.DIR\nError reading input file\n"},
      {good, good, "d:a.dir\rd:b.dir\r\r", "merged database: \nNeed an output file name\n"},
      {good, good, "d:a.dir\rd:b.dir\rq:out.dir\r", "Q:OUT.DIR\nCan't open output file\n"},
      {good, good, "d:a.dir\rd:b.dir\rd:nodir\\out.dir\r",
       "D:NODIR\\OUT.DIR\nCan't open output file\n"},
      {catalogue("header disks=20000\n"), catalogue("header disks=12769\n"), "d:a.dir\rd:b.dir\r",
       "12769 disks, 1 subdirectories, 0 files\nMerged database too large\n"},
      {catalogue("header subdirs=40000\n"), catalogue("header subdirs=25536\n"),
       "d:a.dir\rd:b.dir\r", "Merged database too large\n"},
      {catalogue("header files=0xFFFE\n"), catalogue("header files=1\n"), "d:a.dir\rd:b.dir\r",
       "Merged database too large\n"},
  };
  for (const Case& c : cases) {
    host.screen.bytes.clear();
    // The inputs are written directly instead of through merge, because a row may stop at any
    // prompt and so brings its own keys.
    dir.write("A.DIR", c.first);
    dir.write("B.DIR", c.second);
    EXPECT_EQ(run(c.keys), 1) << c.keys << " " << c.ending;
    const std::string seen = transcript();
    EXPECT_TRUE(seen.ends_with(c.ending)) << seen;
    // The run must use exactly the keys given. Stopping sooner leaves keys over, and asking for
    // more fails inside run, so this fixes the prompt at which the error is found.
    EXPECT_EQ(host.keys.pos, c.keys.size()) << c.ending;
    EXPECT_EQ(output(), std::nullopt) << c.ending;
  }
}

// The sources files of the inputs: each input's lines tied to its disks,
// the second's renumbered behind the first's, written beside the merged
// catalogue; the dialogue and the catalogue are as without them.
class JoinSourcesTest : public JoinTest {
 protected:
  /// A line for disk d of the catalogue bytes, with the path.
  static DiskSource line(const std::string& bytes, uint16_t d, const std::string& path) {
    // The identity is taken from the catalogue's own bytes, so the line fits that disk unless a
    // test alters it afterwards.
    MemoryStream in(bytes);
    DatabaseHeader h;
    // The ASSERT macros need a function that returns void, so the checks in this helper are
    // EXPECTs.
    EXPECT_EQ(readheader(h, in), HeaderStatus::Ok);
    DiskRecord r;
    // Disk d counts from 0, so d + 1 records are read and r is left holding the wanted one.
    for (uint16_t i = 0; i <= d; ++i) EXPECT_TRUE(readdisk(r, in));
    DiskSource s;
    s.disk = d;
    s.identity = identityof(r);
    s.path = path;
    // The digest is the same in each line, so the lines differ by disk, identity and path.
    s.digest = std::string(64, '1');
    return s;
  }
  static std::string file(const std::vector<DiskSource>& lines, const std::string& more = "") {
    std::string text = "DISKLORE sources 1\n";
    for (const DiskSource& s : lines) text += sourceline(s) + "\n";
    return text + more;
  }
};

TEST_F(JoinSourcesTest, TheMergedCatalogueGetsTheLinesOfBoth) {
  const std::string first = catalogue(FirstInput), second = catalogue(SecondInput);
  DiskSource stale = line(first, 1, "/two.img");
  stale.identity.freeBytes += 1;  // disk TWO changed since: its line fits no disk
  dir.write("A.SRC", file({line(first, 0, "/one.img"), stale}));
  // The name is in small letters and the lines stand in reverse disk order. The merge must find
  // the file for B.DIR all the same and write the lines by disk number. The tab in the path must
  // also survive reading and writing.
  dir.write("b.src", file({line(second, 1, "/four.img"), line(second, 0, "/three\tdir")}));
  EXPECT_EQ(merge(first, second), 0);
  EXPECT_EQ(output(), catalogue(MergedOutput));
  // The stale line is dropped without a message, since a line that fits no disk is not damage.
  EXPECT_EQ(transcript(), MergedTranscript);
  DiskSource one = line(first, 0, "/one.img"), three = line(second, 0, "/three\tdir"),
             four = line(second, 1, "/four.img");
  // The second input's disks 0 and 1 follow the first's two, as 0 + 2 = 2 and 1 + 2 = 3.
  three.disk = 2;
  four.disk = 3;
  EXPECT_EQ(dir.read("OUT.SRC"), file({one, three, four}));

  // One input with sources is enough; none, and there is no sources file.
  host.memfiles.remove(dir.path("OUT.DIR"));
  // Both output names must be free before the next merge, the sources file's as well as the
  // catalogue's.
  host.memfiles.remove(dir.path("OUT.SRC"));
  host.memfiles.remove(dir.path("A.SRC"));
  EXPECT_EQ(merge(first, second), 0);
  EXPECT_EQ(dir.read("OUT.SRC"), file({three, four}));
  host.memfiles.remove(dir.path("OUT.DIR"));
  host.memfiles.remove(dir.path("OUT.SRC"));
  host.memfiles.remove(dir.path("b.src"));
  EXPECT_EQ(merge(first, second), 0);
  // With neither input's sources file left, the merge does not create even an empty one.
  EXPECT_FALSE(dir.read("OUT.SRC"));
}

TEST_F(JoinSourcesTest, WhatCannotBeReadOrWrittenIsTold) {
  const std::string first = catalogue(FirstInput), second = catalogue(SecondInput);
  dir.write("A.SRC", file({line(first, 0, "/one.img")}, "not a line\n"));
  // A folder takes the name of the second sources file, so it exists but cannot be read as one.
  host.memfiles.putdirectory(dir.path("B.SRC"));
  EXPECT_EQ(merge(first, second), 0);
  // Neither problem stops the merge: the messages come after the last prompt and before Done, and
  // the status stays 0.
  EXPECT_TRUE(transcript().ends_with(
      "Enter common category for second database: \n"
      "Sources file D:A.SRC, line 3: 1 fields where 13 are needed; left out\n"
      "Sources file D:B.SRC: a folder, not a sources file; its sources are not merged\n"
      "** Done **\n"))
      << transcript();
  // Damage costs only the line it is in; the good line of the same file is still merged.
  EXPECT_EQ(dir.read("OUT.SRC"), file({line(first, 0, "/one.img")}));

  // A sources file of the output's name is never written over.
  host.memfiles.remove(dir.path("OUT.DIR"));
  // Takes the place of the sources file that the first merge wrote, so the name is in use when the
  // second one starts.
  dir.write("OUT.SRC", "precious");
  // The status is 1 because the sources could not be saved, although the catalogue itself is
  // complete, as the last check shows.
  EXPECT_EQ(merge(first, second), 1);
  EXPECT_TRUE(transcript().ends_with(
      "Sources file D:OUT.SRC already exists; the merged catalogue has no sources\n"))
      << transcript();
  EXPECT_EQ(dir.read("OUT.SRC"), "precious");
  EXPECT_EQ(output(), catalogue(MergedOutput));
}

// The disk full while the sources are written: neither the catalogue nor
// its sources file is there, as for a catalogue that could not be written.
TEST_F(JoinSourcesTest, AFullDiskLeavesNeitherTheCatalogueNorItsSources) {
  const std::string first = catalogue(FirstInput), second = catalogue(SecondInput);
  const std::string lines = file({line(first, 0, "/one.img")});
  dir.write("A.SRC", lines);
  // The room left after the catalogue is nothing, part of the sources, or one byte less than they
  // need, so the write fails at its start, midway and at its very end.
  for (size_t more : {size_t{0}, size_t{10}, lines.size() - 1}) {
    host.screen.bytes.clear();
    // The limit is compared with a running total, so the bytes of the previous round must not
    // count against this one.
    host.memfiles.written = 0;
    host.memfiles.writelimit = catalogue(MergedOutput).size() + more;
    EXPECT_EQ(merge(first, second), 1) << more;
    EXPECT_TRUE(transcript().ends_with("database: \nError writing output file\n")) << transcript();
    // The whole listing is compared, so a temporary file left on the drive fails the test as well.
    EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "A.SRC", "B.DIR"})) << more;
  }
  host.memfiles.written = 0;
  // Room for exactly both files is enough. The expected text is the first input's sources file
  // unchanged, because its disk keeps number 0.
  host.memfiles.writelimit = catalogue(MergedOutput).size() + lines.size();
  EXPECT_EQ(merge(first, second), 0);
  EXPECT_EQ(dir.read("OUT.SRC"), lines);
}

TEST_F(JoinTest, ExistingOutputIsNeverTouched) {
  const std::string good = catalogue("disk ONE\n");
  dir.write("A.DIR", good);
  dir.write("B.DIR", good);
  for (const char* stored : {"OUT.DIR", "out.dir"}) {  // the name is matched in any case
    dir.write(stored, "precious");
    // The script ends with the output name: the check comes before the categories are asked, so no
    // more keys are needed.
    EXPECT_EQ(run("d:a.dir\rd:b.dir\rd:out.dir\r"), 1);
    EXPECT_TRUE(transcript().ends_with("\nFile already exists\n"));
    EXPECT_EQ(dir.read(stored), "precious");
    // Removing it under the name in capitals works for both spellings and frees the name for the
    // next round.
    ASSERT_TRUE(host.files().remove("D:OUT.DIR"));
  }
  // A name taken by something that cannot be read is taken all the same: a
  // link that leads nowhere (its target is not created) or a folder.
  host.memfiles.putlink(dir.path("OUT.DIR"), "MISSING.DIR");
  host.memfiles.putdirectory(dir.path("NEW.DIR"));
  for (const char* name : {"d:out.dir", "d:new.dir"}) {
    EXPECT_EQ(run(std::string("d:a.dir\rd:b.dir\r") + name + "\r"), 1);
    EXPECT_TRUE(transcript().ends_with("\nFile already exists\n")) << transcript();
  }
  // The link itself must still be there, and the listing below shows that MISSING.DIR was not
  // created through it.
  EXPECT_TRUE(host.memfiles.readsymlink(dir.path("OUT.DIR")));
  EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "B.DIR", "NEW.DIR", "OUT.DIR"}));
}

// Counts the format takes but no configuration allows (16379 at most) are
// told, with the merged counts, before the output's name is asked: an
// empty answer still stops there.
TEST_F(JoinTest, MergedCountsNoProgramCanLoadAreToldBeforeTheOutputIsNamed) {
  const std::string warning = "Warning: merged database has ";
  struct Case {
    // The limit is on the merged counts: 16000 + 379 disks are 16379 and pass, one more warns.
    // Subdirectories lose a root, so 16000 + 380 still makes 16379 and it takes 381 to warn.
    const char *first, *second, *counts;  // counts: none when no warning
  } cases[] = {
      {"header disks=16000\n", "header disks=379\n", nullptr},
      {"header disks=16000\n", "header disks=380\n", "16380 disks, 1 subdirectories, 0 files"},
      {"header subdirs=16000\n", "header subdirs=380\n", nullptr},
      {"header subdirs=16000\n", "header subdirs=381\n", "0 disks, 16380 subdirectories, 0 files"},
      {"header files=16379\n", "header files=0\n", nullptr},
      {"header files=16379\n", "header files=1 disks=2\n",
       "2 disks, 1 subdirectories, 16380 files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + c.second);
    host.screen.bytes.clear();
    dir.write("A.DIR", catalogue(c.first));
    dir.write("B.DIR", catalogue(c.second));
    // The empty output name ends the run in each case, with or without a warning, so nothing is
    // written and status 1 says nothing about the warning.
    EXPECT_EQ(run("d:a.dir\rd:b.dir\r\r"), 1);
    const std::string seen = transcript();
    EXPECT_TRUE(seen.ends_with("merged database: \nNeed an output file name\n")) << seen;
    if (!c.counts) {
      EXPECT_EQ(seen.find(warning), std::string::npos) << seen;
      continue;
    }
    // The expected text runs on into the next prompt, which proves that the warning stands
    // directly before it.
    const std::string told = warning + c.counts +
                             "\nno DISKLORE program can load more than 16379 of each\n" +
                             "Enter name for merged database: ";
    EXPECT_NE(seen.find(told), std::string::npos) << seen;
  }
}

// The answers of a script that run out before the merge: the run ends with
// status 1 and says so, and the output's name holds nothing.
TEST_F(JoinTest, EndOfInputBeforeTheMergeIsToldAndLeavesNoOutput) {
  dir.write("A.DIR", catalogue(FirstInput));
  dir.write("B.DIR", catalogue(SecondInput));
  // The keys run out at four different prompts: the first input, the output name, the first
  // category and the second category.
  for (const std::string& script : {""s, "d:a.dir\rd:b.dir\r"s, "d:a.dir\rd:b.dir\rd:out.dir\r"s,
                                    "d:a.dir\rd:b.dir\rd:out.dir\rGAMES\r"s}) {
    SCOPED_TRACE(script);
    host.screen.bytes.clear();
    keys(script);
    int status = 0;
    try {
      // Called directly because run would report the missing keys as a failure. The returned value
      // is dropped, so a normal return leaves status at 0 and fails the check below.
      runjoin(con);
    } catch (const FakeExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(transcript().ends_with(": \ninput ended\n")) << transcript();
    // The last two scripts have already named the output, yet no file may appear under it.
    EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "B.DIR"}));
    EXPECT_FALSE(host.keys.atend);
  }
}

// Every failure leaves nothing under the output's name, and no temporary
// file beside it.
TEST_F(JoinTest, ReadErrorLeavesNoOutput) {
  // Truncated inside a disk, a file block, after a comment flag, and inside
  // the last comment line.
  const size_t inputSize = catalogue(SecondInput).size();
  // Each damage line is added to the second input's description and cuts its bytes short.
  for (const std::string& damage :
       {"truncate 40\n"s, "truncate file=0 offset=12\n"s, "truncate file=4 offset=26\n"s,
        "truncate " + std::to_string(inputSize - 2) + "\n"}) {
    SCOPED_TRACE(damage);
    host.screen.bytes.clear();
    // The cuts leave the header whole, so the counts are accepted and all prompts are answered.
    // The error shows up only when the records are read for the merge.
    EXPECT_EQ(merge(catalogue(FirstInput), catalogue(std::string(SecondInput) + damage)), 1);
    EXPECT_TRUE(transcript().ends_with(
        "Enter common category for second database: \nError reading input file\n"))
        << transcript();
    EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "B.DIR"}));
  }
}

TEST_F(JoinTest, WriteErrorIsReportedWithStatusOneAndLeavesNoOutput) {
  const std::string full = catalogue(MergedOutput);
  // The limits run from no room at all to one byte too few, so a failure is tried at the start,
  // within the file and on its last byte.
  for (size_t limit : {size_t{0}, size_t{5}, size_t{14}, size_t{100}, full.size() - 1}) {
    host.screen.bytes.clear();
    host.memfiles.written = 0;
    host.memfiles.writelimit = limit;
    EXPECT_EQ(merge(catalogue(FirstInput), catalogue(SecondInput)), 1) << limit;
    EXPECT_TRUE(transcript().ends_with("database: \nError writing output file\n")) << limit;
    EXPECT_EQ(names(), (std::vector<std::string>{"A.DIR", "B.DIR"})) << limit;
  }
  host.memfiles.written = 0;
  // Exactly enough room succeeds, which shows that the failures above came from the limit alone.
  host.memfiles.writelimit = full.size();
  EXPECT_EQ(merge(catalogue(FirstInput), catalogue(SecondInput)), 0);
  EXPECT_EQ(output(), full);
}

// A device that takes every byte into its buffer and reports the failure of
// the last ones at the flush, or at the close.
class LateFailureStream : public Stream {
 public:
  LateFailureStream(std::unique_ptr<Stream> s, bool atflush)
      : inner(std::move(s)), atflush(atflush) {}
  int getbyte() override { return inner->getbyte(); }
  size_t read(void* buf, size_t n) override { return inner->read(buf, n); }
  size_t write(const void* buf, size_t n) override { return inner->write(buf, n); }
  // Once a flush has failed the error stays visible here, even if the inner stream has none.
  bool error() const override { return inner->error() || failed; }
  void clearerror() override { inner->clearerror(); }
  bool flush() override {
    // The failure is noted first, but the inner stream is still flushed below, so the bytes do
    // arrive and only the report is bad.
    failed = failed || atflush;
    return inner->flush() && !failed;
  }
  bool close() override {
    // The inner stream is really closed before the failure is returned. With atflush false this is
    // the only sign of trouble, as writes and the flush succeed.
    inner->close();
    return false;
  }

 private:
  std::unique_ptr<Stream> inner;
  bool atflush;
  bool failed = false;
};

struct LateFailureHost : FakeHost {
  struct OutputFiles : MemoryFiles {
    std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                      bool& existed) override {
      std::unique_ptr<Stream> s = MemoryFiles::createnew(path, like, existed);
      // A null from the base class is passed on as null, so a file that could not be created is
      // not wrapped, and existed keeps the value the base class gave it.
      return s ? std::make_unique<LateFailureStream>(std::move(s), atflush) : nullptr;
    }
    bool atflush = false;
  };
  // Hands out the failing files in place of the host's usual ones, so the outputs that runjoin
  // creates are wrapped.
  Files& files() override { return failing; }
  OutputFiles failing;
};

TEST(JoinCloseTest, LastBytesFailingAtTheFlushAreAWriteErrorAndAFailingCloseIsAClosingError) {
  for (bool atflush : {true, false}) {
    SCOPED_TRACE(atflush);
    LateFailureHost host;
    // The directory must be built on host.failing, the same files that host.files() returns, or
    // the merge would not see the inputs.
    MemoryDir dir(host.failing, "/D:");
    host.failing.atflush = atflush;
    dir.write("A.DIR", catalogue(FirstInput));
    dir.write("B.DIR", catalogue(SecondInput));
    ScreenSettings settings;
    Console con(host, settings, ConsoleForm::Early);
    // The last two returns answer the category prompts with nothing, so the run gets as far as
    // writing.
    host.keys.script = "d:a.dir\rd:b.dir\rd:out.dir\r\r\r";
    EXPECT_EQ(runjoin(con), 1);
    const std::string seen = transcript(host.screen.bytes);
    EXPECT_TRUE(seen.ends_with(atflush ? "database: \nError writing output file\n"
                                       : "database: \nError closing output file\n"))
        << seen;
    // The message of success must wait for the close: by then the stream has accepted all bytes,
    // and the merge has still failed.
    EXPECT_EQ(seen.find("** Done **"), std::string::npos);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.DIR", "B.DIR"}));
  }
}

}  // namespace
}  // namespace dlr
