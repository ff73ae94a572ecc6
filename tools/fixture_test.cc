/*
 * Tests the catalogue writer from description text to finished bytes. Valid descriptions go
 * through build, and the result is either compared byte for byte or parsed by readback, which uses
 * the suite's own record readers. The damage cases take an undamaged catalogue as reference and
 * patch the expected bytes into it at offsets that readback found. Wrong descriptions are checked
 * by their exact error text, and a last test writes real files in a temporary directory.
 */
#include "tools/fixture.h"

#include <gtest/gtest.h>

#include "common/catalogue/records.h"
#include "common/platform/memorystream.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

// A failed build is reported with its error text, but the test goes on with an empty string.
std::string build(std::string_view description) {
  std::string error;
  std::string bytes = buildcatalogue(description, &error);
  EXPECT_EQ(error, "");
  return bytes;
}

/// The bytes of the text, for expected values with zero bytes in them.
std::string b(std::initializer_list<int> bytes) {
  // Building from numbers keeps zero bytes, where a plain string literal turned into a std::string
  // would stop at the first one.
  std::string s;
  for (int c : bytes) s.push_back(static_cast<char>(c));
  return s;
}

/// A catalogue read back with the suite's record readers.
struct ReadBack {
  DatabaseHeader header;
  std::vector<DiskRecord> disks;
  std::vector<SubdirRecord> subdirs;
  std::vector<FileRecord> files;
  std::vector<size_t> fileStart;  // byte offset of each file record
  bool complete = false;          // every record read, nothing left over
};

// Reading stops at the first record that fails and leaves complete false, with the remaining
// entries still default. Tests therefore assert complete before they look into the lists.
ReadBack readback(const std::string& bytes) {
  ReadBack r;
  MemoryStream in(bytes);
  if (readheader(r.header, in) != HeaderStatus::Ok) return r;
  r.disks.resize(r.header.numDisks);
  for (DiskRecord& d : r.disks)
    if (!readdisk(d, in)) return r;
  r.subdirs.resize(r.header.numSubdirs);
  for (SubdirRecord& s : r.subdirs)
    if (!readsubdir(s, in)) return r;
  r.files.resize(r.header.numFiles);
  for (FileRecord& f : r.files) {
    // The position is taken before the read, so it is the offset of the record's block.
    r.fileStart.push_back(in.pos);
    if (!readfile(f, r.header.release1(), in)) return r;
  }
  // Bytes left after the last counted record also make the result incomplete.
  r.complete = in.pos == bytes.size();
  return r;
}

// File records are numbered in order with comment records included: 0 is the disk comment, 1
// COMMAND.COM, 2 PAC.ARC, 3 PAC.EXE, 4 NOTES, 5 the subdirectory comment, 6 TETRIS.EXE and 7 X.Y.
// Subdirectories are 0 Root, 1 \UTIL, 2 \GAMES and 3 \GAMES\OLD. Inserting a line shifts the
// numbers the test below expects.
constexpr std::string_view Rich = R"(# two disks, the second with a subdirectory comment
disk WORK total=362496 free=1024 date=03/27/88 boot=Y
subdir \UTIL
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 date=03/17/87 time=12:00:30
file PAC.ARC dir=\UTIL size=40000 label=pac
file PAC.EXE member=pac size=61234 comment="The game" category=GAMES
file NOTES. nametail="\x01\x02" exttail=Z
disk "ODD\n" raw total=0x59000 files=7 subdirs=9 date=0x1234 boot=0x80 label=odd
subdir \GAMES label=games
subdir "\\GAMES\\OLD"
dircomment games "Old games"
file TETRIS.EXE disk=odd dir=2 comment="A \xE9 game"
file X.Y disk=0 member=pac
)";

TEST(FixtureTest, DescriptionRoundTripsThroughTheRecordReaders) {
  ReadBack r = readback(build(Rich));
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.header.version, "3.32");
  ASSERT_EQ(r.disks.size(), 2u);
  EXPECT_EQ(r.disks[0].name, "WORK       ");
  EXPECT_EQ(r.disks[0].block.totalBytes(), 362496u);
  EXPECT_EQ(r.disks[0].block.freeBytes(), 1024u);
  // The five are COMMAND.COM, PAC.ARC, PAC.EXE, NOTES and X.Y, the last declared after the second
  // disk but assigned here by disk=0.
  EXPECT_EQ(r.disks[0].block.fileCount(), 5u);  // the disk comment is no file
  EXPECT_EQ(r.disks[0].block.subdirCount(), 1u);
  // A FAT date holds the years since 1980 from bit 9, the month from bit 5 and the day below, so
  // 03/27/88 gives 8, 3 and 27.
  EXPECT_EQ(r.disks[0].block.dateIndexed(), 8 << 9 | 3 << 5 | 27);
  EXPECT_EQ(r.disks[0].block.bootable(), 'Y');
  EXPECT_EQ(r.disks[1].name, "ODD\n");
  EXPECT_EQ(r.disks[1].block.totalBytes(), 0x59000u);
  // The given counts win over the real ones: this disk has one file and two subdirectories but
  // claims 7 and 9.
  EXPECT_EQ(r.disks[1].block.fileCount(), 7u);
  EXPECT_EQ(r.disks[1].block.subdirCount(), 9u);
  EXPECT_EQ(r.disks[1].block.dateIndexed(), 0x1234u);
  EXPECT_EQ(static_cast<uint8_t>(r.disks[1].block.bootable()), 0x80u);

  ASSERT_EQ(r.subdirs.size(), 4u);
  EXPECT_EQ(r.subdirs[0].disk, 0u);
  EXPECT_EQ(r.subdirs[0].path, "Root");
  EXPECT_EQ(r.subdirs[1].disk, 0u);
  EXPECT_EQ(r.subdirs[1].path, "\\UTIL");
  // Neither \GAMES line names a disk, so both belong to the last one declared.
  EXPECT_EQ(r.subdirs[2].disk, 1u);
  EXPECT_EQ(r.subdirs[3].disk, 1u);
  EXPECT_EQ(r.subdirs[3].path, "\\GAMES\\OLD");

  ASSERT_EQ(r.files.size(), 8u);
  const FileBlock& comment = r.files[0].block;
  EXPECT_TRUE(comment.isCommentRecord());
  EXPECT_EQ(comment.disk(), 0u);
  EXPECT_EQ(comment.parent(), 0u);
  EXPECT_EQ(r.files[0].comment, "Work disk");
  EXPECT_EQ(r.files[0].category, "BACKUP");

  const FileBlock& command = r.files[1].block;
  EXPECT_EQ(command.name(), "COMMAND");
  EXPECT_EQ(command.ext(), "COM");
  EXPECT_EQ(command.size(), 25307u);
  EXPECT_EQ(command.date(), 7 << 9 | 3 << 5 | 17);
  // Seconds are stored halved, so 30 becomes 15.
  EXPECT_EQ(command.time(), 12 << 11 | 0 << 5 | 15);
  EXPECT_FALSE(r.files[1].comment.has_value());
  EXPECT_FALSE(r.files[1].category.has_value());

  EXPECT_EQ(r.files[2].block.parent(), 1u);
  const FileBlock& member = r.files[3].block;
  EXPECT_EQ(member.disk(), ArcMemberFlag | 0);
  // For a member the parent is a file number, not a subdirectory: PAC.ARC is 2 because the disk
  // comment takes number 0.
  EXPECT_EQ(member.parent(), 2u);
  EXPECT_EQ(r.files[3].comment, "The game");
  EXPECT_EQ(r.files[3].category, "GAMES");

  const FileBlock& notes = r.files[4].block;
  EXPECT_EQ(notes.name(), "NOTES");
  EXPECT_EQ(notes.ext(), "");
  // These are the 9-byte name field and the 4-byte extension field. The tail 1, 2 follows the
  // name's terminator at byte 5, and the empty extension has its terminator at byte 9 with Z right
  // after it.
  EXPECT_EQ(std::string(notes.bytes.begin(), notes.bytes.begin() + 13),
            b({'N', 'O', 'T', 'E', 'S', 0, 1, 2, 0, 0, 'Z', 0, 0}));

  const FileBlock& dircomment = r.files[5].block;
  EXPECT_TRUE(dircomment.isCommentRecord());
  EXPECT_EQ(dircomment.disk(), 1u);
  EXPECT_EQ(dircomment.parent(), 2u);
  EXPECT_EQ(r.files[5].comment, "Old games");

  EXPECT_EQ(r.files[6].block.disk(), 1u);
  EXPECT_EQ(r.files[6].block.parent(), 2u);
  EXPECT_EQ(r.files[6].comment, "A i game");  // the reader clears bit 7: 0xE9 reads as 'i'

  // disk= keeps the member mark.
  EXPECT_EQ(r.files[7].block.disk(), ArcMemberFlag | 0);
  EXPECT_EQ(r.files[7].block.parent(), 2u);
}

TEST(FixtureTest, EmptyCatalogueHasExactlyTheHeaderAndTheRoot) {
  // The counts are 16-bit words with the low byte first: no disks, one subdirectory, no files. The
  // root follows as disk word 0 and its path, 27 bytes in all.
  EXPECT_EQ(build(""),
            std::string("DISKLORE\n3.32\n") + b({0, 0, 1, 0, 0, 0}) + b({0, 0}) + "Root\n");
}

TEST(FixtureTest, ReleaseOneLayoutHasNoCategoryFlags) {
  std::string bytes = build("version 1.10\ndisk A\nfile X.COM comment=hi\nfile Y.COM\n");
  ReadBack r = readback(bytes);
  ASSERT_TRUE(r.complete);
  EXPECT_TRUE(r.header.release1());
  ASSERT_EQ(r.files.size(), 2u);
  // Between the first block and the next record lie just the flag C and the text line. A category
  // flag would show up as an extra byte.
  EXPECT_EQ(
      bytes.substr(r.fileStart[0] + FileBlockSize, r.fileStart[1] - r.fileStart[0] - FileBlockSize),
      "Chi\n");
  EXPECT_EQ(bytes.substr(r.fileStart[1] + FileBlockSize), " ");
}

TEST(FixtureTest, VersionAndMagicAreWrittenAsGiven) {
  std::string bytes = build("magic DISKLORX\nversion \"3.32 long\"\n");
  // A changed magic or version takes the hand-written header path; the two lines are 9 and 10
  // bytes long.
  EXPECT_EQ(bytes.substr(0, 19), "DISKLORX\n3.32 long\n");
}

constexpr std::string_view Base = "disk WORK\nfile A.COM comment=one\nfile B.EXE category=two\n";

TEST(FixtureTest, DamageGivesExactlyTheDescribedBytes) {
  std::string base = build(Base);
  ReadBack r = readback(base);
  ASSERT_TRUE(r.complete);
  size_t file1 = r.fileStart[1];
  // The comment flag follows the fixed block directly. File 1 has no comment, so its category flag
  // is the very next byte, at flag1 + 1.
  size_t flag0 = r.fileStart[0] + FileBlockSize;  // comment flag of file 0
  size_t flag1 = file1 + FileBlockSize;
  // The two text lines take 14 bytes, so the disk, subdirectory and file counts lie at 14, 16 and
  // 18, and the first volume name starts at 20. Cases with a given flag also prove that the
  // hand-built record equals writefile's output in all but the changed byte.
  struct Case {
    std::string description;
    std::string expected;
  } cases[] = {
      {std::string(Base) + "header files=0xFFFF",
       base.substr(0, 18) + b({0xFF, 0xFF}) + base.substr(20)},
      {std::string(Base) + "header disks=0 subdirs=2",
       base.substr(0, 14) + b({0, 0, 2, 0}) + base.substr(18)},
      {std::string(Base) + "truncate 20", base.substr(0, 20)},
      {std::string(Base) + "truncate file=1", base.substr(0, file1 + 12)},
      {std::string(Base) + "truncate file=1 offset=25", base.substr(0, file1 + 25)},
      {std::string(Base) + "nofinallf", base.substr(0, base.size() - 1)},
      {std::string(Base) + "trailer \"\\x00junk\"", base + b({0}) + "junk"},
      {"disk WORK\nfile A.COM comment=one commentflag=x\nfile B.EXE category=two\n",
       base.substr(0, flag0) + "x" + base.substr(flag0 + 1)},
      {"disk WORK\nfile A.COM comment=one\nfile B.EXE category=two commentflag=0xFF\n",
       base.substr(0, flag1) + b({0xFF}) + base.substr(flag1 + 1)},
      {"disk WORK\nfile A.COM comment=one\nfile B.EXE category=two categoryflag=\" \"\n",
       base.substr(0, flag1 + 1) + " two\n"},
      {"disk WORK\nfile A.COM comment=\"\\xEFne\"\nfile B.EXE category=two\n",
       base.substr(0, flag0 + 1) + "\xEF" + base.substr(flag0 + 2)},
      {"disk \"W\\xD2RK\"\nfile A.COM comment=one\nfile B.EXE category=two\n",
       base.substr(0, 21) + "\xD2" + base.substr(22)},
  };
  for (const Case& c : cases) EXPECT_EQ(build(c.description), c.expected) << c.description;
}

TEST(FixtureTest, DescriptionErrorsNameTheLine) {
  // Errors found while parsing carry a line number, and blank lines count towards it. Those found
  // while applying damage have no line and start with the statement's keyword instead. The 27
  // bytes in the truncate case are the header and root of an otherwise empty catalogue.
  struct Case {
    std::string description;
    std::string error;
  } cases[] = {
      {"disk A\nfloppy B", "line 2: unknown statement: floppy"},
      {"disk TWELVECHARSX", "line 1: volume name longer than 11: TWELVECHARSX"},
      {"file X.Y\n\nfile Z.W member=nope", "line 3: nothing is called nope"},
      {"file X.Y date=13/01/88", "line 1: no such date: 13/01/88"},
      {"file X.Y time=12:61:00", "line 1: no such time: 12:61:00"},
      {"file X.Y size=0x100000000", "line 1: number too large: 0x100000000"},
      {"file X.Y comment=\"open", "line 1: unterminated string"},
      {"file X.Y comment=\"\\q\"", "line 1: unknown escape \\q"},
      {"file LONGNAME9.Y", "line 1: name and tail exceed 9 bytes"},
      {"file X.LONG", "line 1: extension and tail exceed 4 bytes"},
      {"file X.Y nametail=12345678", "line 1: name and tail exceed 9 bytes"},
      {"disk A label=x\ndisk B label=x", "line 2: label used twice: x"},
      {"file X.Y colour=red", "line 1: file does not take colour="},
      {"truncate 1000", "truncate: the file has only 27 bytes"},
      {"file X.Y\ntruncate file=1", "truncate: there is no file record 1"},
      {"disk A\nfile X.Y\nnofinallf", "nofinallf: the file does not end with a line feed"},
      {"file X.Y dir=1 member=0", "line 1: dir= and member= exclude each other"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(buildcatalogue(c.description, &error), "") << c.description;
    EXPECT_EQ(error, c.error) << c.description;
  }
}

TEST(FixtureTest, WritesTheCatalogueToAPath) {
  // writecatalogue writes a real file, for the programs run in e2e.
  TempDir dir;
  std::string error;
  ASSERT_TRUE(writecatalogue(dir.path("CAT.DIR"), Rich, &error)) << error;
  EXPECT_EQ(dir.read("CAT.DIR"), build(Rich));
  // The description fails before the path is opened, so the catalogue written above survives.
  EXPECT_FALSE(writecatalogue(dir.path("CAT.DIR"), "floppy", &error));
  EXPECT_EQ(dir.read("CAT.DIR"), build(Rich));  // a wrong description writes nothing
  // Here the description is good and the missing directory makes the open fail.
  EXPECT_FALSE(writecatalogue(dir.path("no/such/dir/CAT.DIR"), Rich, &error));
}

}  // namespace
}  // namespace dlr
