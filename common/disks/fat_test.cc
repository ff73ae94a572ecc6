// The FAT reader on images made by mtools and dosfstools: every record
// compared with what the tools were told to write, and each kind of damage
// refused with its reason.
#include "common/disks/fat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "common/disks/fatlayout.h"
#include "common/util/coding.h"
#include "tests/support/diskimages.h"
#include "tests/support/diskrecords.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

using images::q;

// One row of the table test: the commands build a fresh x.img, and the other fields are what the
// reader must then give. `records` is compared as a whole vector, so both its order and its length
// count.
struct Image {
  const char* what;
  /// Shell commands run in the test's folder; they make x.img.
  std::vector<std::string> commands;
  std::string label;
  // A zero leaves the total unchecked in the loop below. For floppies it is the data clusters
  // times their size: on the 1.44M disk 2847 * 512 = 1457664, with the boot sector, FATs and root
  // directory left out.
  uint64_t total;  // 0: the free figure plus the used clusters, from mtools
  bool bootable;
  std::vector<std::string> records;
};

/// Host files the images are made of, with their times.
void makeinputs(const std::string& dir) {
  // Sizes and times reappear as text in the expected records, so a change here must be made there
  // too. DOS stores seconds in steps of two, which is why A.TXT, made at 07:08:09, is expected
  // back as 07:08:08.
  images::makefile(dir, "README.TXT", 6, "1988-03-27 14:05:10");
  images::makefile(dir, "LongFileName.document", 3000, "1990-01-02 03:04:06");
  images::makefile(dir, "PAC.EXE", 61234, "1987-12-01 23:59:58");
  images::makefile(dir, "HIDDEN.SYS", 100, "1986-06-30 12:00:00");
  images::makefile(dir, "GONE.TXT", 10, "1986-06-30 12:00:00");
  images::makefile(dir, "A.TXT", 36, "1987-05-06 07:08:09");
  images::makefile(dir, "B.DOC", 5000, "1988-02-29 18:30:44");
  images::makefile(dir, "IO.SYS", 22000, "1987-08-11 12:00:00");
  images::makefile(dir, "MSDOS.SYS", 30000, "1987-08-11 12:00:00");
  images::makefile(dir, "COMMAND.COM", 25308, "1987-08-11 12:00:00");
  // The members are stored without compression, which fixes the size of T.ARC: 29 + 36 bytes for
  // A.TXT, 29 + 5000 for B.DOC and 2 for the end mark give 5096. The touch has to come after arc,
  // as the records expect a fixed time for the archive itself.
  images::sh(dir,
             "arc asw T.ARC A.TXT B.DOC >/dev/null && touch -d '1988-04-01 10:00:00 UTC' T.ARC");
}

// `mcopy -m` keeps the times of the host files, without which no record would match. GONE.TXT is
// copied and then deleted so that the root directory holds a deleted entry, and
// LongFileName.document leaves long name entries beside its short one; the reader has to step over
// both kinds.
const std::string Floppy =
    "mformat -C -i x.img -f 1440 -v WORK :: && "
    "mcopy -m -i x.img README.TXT LongFileName.document HIDDEN.SYS GONE.TXT :: && "
    "mattrib -i x.img +h +s ::HIDDEN.SYS && mdel -i x.img ::GONE.TXT && "
    "mmd -i x.img ::GAMES ::GAMES/ARCADE && mcopy -m -i x.img T.ARC ::GAMES && "
    "mcopy -m -i x.img PAC.EXE ::GAMES/ARCADE";

// Directories come first, then files in the order of the walk, a folder's own files before those
// of its subdirectories, and members right behind their archive. GONE.TXT and the label WORK must
// not show up, while the hidden file must.
const std::vector<std::string> FloppyRecords = {
    "<DIR> \\GAMES",
    "<DIR> \\GAMES\\ARCADE",
    "\\README.TXT 6 1988-03-27 14:05:10",
    "\\LONGFI~1.DOC 3000 1990-01-02 03:04:06",
    "\\HIDDEN.SYS 100 1986-06-30 12:00:00",
    "\\GAMES\\T.ARC 5096 1988-04-01 10:00:00",
    "\\GAMES\\T.ARC|A.TXT 36 1987-05-06 07:08:08",
    "\\GAMES\\T.ARC|B.DOC 5000 1988-02-29 18:30:44",
    "\\GAMES\\ARCADE\\PAC.EXE 61234 1987-12-01 23:59:58",
};

// GoogleTest builds a new fixture for each test, so the tests do not see each other's x.img and
// may overwrite it freely.
class FatTest : public ::testing::Test {
 protected:
  // The inputs have to exist before a test body runs its commands, since mcopy takes them from
  // this folder.
  void SetUp() override { makeinputs(dir.dir); }

  // Reads a whole image file from memory with no partition asked for, so a hard disk image gives
  // its first FAT partition. The result is the reader's reason, empty on success; `c` is filled in
  // by the call.
  std::string read(const std::string& name, DiskContents& c) {
    MemoryImage image(images::readbytes(dir.path(name)));
    return readfatimage(image, c);
  }

  // Gives a copy of the bytes: a change to it reaches the file only through setimage(), and read()
  // sees only the file.
  std::string image() const { return images::readbytes(dir.path("x.img")); }
  void setimage(const std::string& bytes) const { images::writebytes(dir.path("x.img"), bytes); }

  // mtools and mformat make the images on the real disk.
  TempDir dir;
};

// Free space is checked against what mdir reports, so the reader's count of free FAT entries is
// held to an independent tool and not to a figure worked out here.
TEST_F(FatTest, ImagesMadeByTheToolsGiveWhatTheToolsWrote) {
  const std::vector<Image> table = {
      {"1.44M floppy: label, subdirectories, hidden, long and deleted names, an archive",
       {Floppy},
       "WORK",
       1457664,
       false,
       FloppyRecords},
      {"360K system disk: IO.SYS and MSDOS.SYS first",
       {"mformat -C -i x.img -f 360 -v SYSDISK :: && mcopy -m -i x.img IO.SYS MSDOS.SYS "
        "COMMAND.COM ::"},
       "SYSDISK",
       362496,
       true,
       {"\\IO.SYS 22000 1987-08-11 12:00:00", "\\MSDOS.SYS 30000 1987-08-11 12:00:00",
        "\\COMMAND.COM 25308 1987-08-11 12:00:00"}},
      {"720K, system files in another order: not bootable",
       {"mformat -C -i x.img -f 720 -v DATA :: && mcopy -m -i x.img COMMAND.COM IO.SYS MSDOS.SYS "
        "::"},
       "DATA",
       730112,
       false,
       {"\\COMMAND.COM 25308 1987-08-11 12:00:00", "\\IO.SYS 22000 1987-08-11 12:00:00",
        "\\MSDOS.SYS 30000 1987-08-11 12:00:00"}},
      {"2.88M without a label",
       {"mformat -C -i x.img -f 2880 :: && mcopy -m -i x.img README.TXT ::"},
       "",
       2931712,
       false,
       {"\\README.TXT 6 1988-03-27 14:05:10"}},
      {"FAT16 made by mkfs.fat",
       {"mkfs.fat -C -F 16 -n DATA16 x.img 16384 >/dev/null && mmd -i x.img ::DOCS && "
        "mcopy -m -i x.img README.TXT ::DOCS && mcopy -m -i x.img T.ARC ::"},
       "DATA16",
       0,
       false,
       {"<DIR> \\DOCS", "\\T.ARC 5096 1988-04-01 10:00:00", "\\T.ARC|A.TXT 36 1987-05-06 07:08:08",
        "\\T.ARC|B.DOC 5000 1988-02-29 18:30:44", "\\DOCS\\README.TXT 6 1988-03-27 14:05:10"}},
  };
  for (const Image& t : table) {
    SCOPED_TRACE(t.what);
    // Every row uses the same file name, and mkfs.fat -C refuses to create a file that is already
    // there.
    std::remove(dir.path("x.img").c_str());
    for (const std::string& c : t.commands) images::sh(dir.dir, c);
    DiskContents c(100, 100);
    // A failed ASSERT leaves the whole test, so later rows are not run; the EXPECT checks below
    // let the loop go on.
    ASSERT_EQ(read("x.img", c), "");
    EXPECT_EQ(c.label, t.label);
    EXPECT_EQ(c.freeBytes, images::mdirfree(dir.dir, "x.img"));
    if (t.total) {
      EXPECT_EQ(c.totalBytes, t.total);
    }
    EXPECT_EQ(c.bootable, t.bootable);
    EXPECT_EQ(recordsof(c), t.records);
    // An undamaged, full-length image must give no note at all; this catches a reader that takes a
    // sound chain for a short one.
    EXPECT_TRUE(c.notes.empty());
  }
}

// The cluster size is forced to 4 sectors so that a reader counting in sectors, or assuming one
// sector to a cluster, gives a wrong total.
TEST_F(FatTest, Fat16TotalIsItsClustersTimesTheClusterSize) {
  images::sh(
      dir.dir,
      "mkfs.fat -C -F 16 -s 4 -n DATA16 x.img 16384 >/dev/null && mcopy -i x.img README.TXT ::");
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  // One cluster of 4 sectors holds README.TXT; the rest is free.
  EXPECT_EQ(c.totalBytes, images::mdirfree(dir.dir, "x.img") + 2048);
  // The total must be a whole number of 2048-byte clusters; sectors left over at the end of the
  // disk do not count.
  EXPECT_EQ(c.totalBytes % 2048, 0u);
}

/// What the reader says of the image with a change made to its bytes.
std::string readchanged(const std::string& image, const std::function<void(std::string&)>& change,
                        unsigned partition = 0) {
  // The change works on a copy, so one good image can serve all rows of a table without damage
  // carrying over from row to row.
  std::string bytes = image;
  change(bytes);
  MemoryImage img(bytes);
  DiskContents c(100, 100);
  return readfatimage(img, c, partition);
}

// mkfs.fat takes its offset in sectors and mtools in bytes: sector 2048 is byte 2048 * 512 =
// 1048576. Partition 1 covers sectors that are still zero, so parseboot() finds no boot sector
// there and locate() goes on to the second entry.
TEST_F(FatTest, HardDiskImageIsReadAtItsFatPartition) {
  // A FAT16 file system 1 MB into the image, and a partition table whose
  // second entry points at it (the first is some other system's).
  images::sh(
      dir.dir,
      "truncate -s 20M x.img && mkfs.fat --offset=2048 -F 16 -n PART x.img 16384 >/dev/null && "
      "mcopy -m -i x.img@@1048576 README.TXT ::");
  std::string bytes = image();
  images::setpartition(bytes, 0, 0, 0x83, 1, 2047);
  // The length must cover the file system, or layout() refuses it as larger than its partition:
  // 16384 blocks of 1024 bytes are 32768 sectors.
  images::setpartition(bytes, 0, 1, 0x06, 2048, 32768);
  setimage(bytes);
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  EXPECT_EQ(c.label, "PART");
  EXPECT_EQ(recordsof(c), std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
}

// A hard disk of five partitions: 1 some other system's, 2 extended with
// the logical drives 5 (FAT12) and 6 (FAT16), 3 a primary FAT16 one after
// the extended partition.
constexpr uint32_t Logical5 = 6144, Logical6 = 12288, Primary3 = 30720;
// Each file system gets its own label and its own file, so a result shows which partition was
// read. The byte offsets for mcopy are the sector constants times 512, as in 6144 * 512 = 3145728,
// and have to change together with them.
const std::string HardDisk =
    "truncate -s 24M x.img && mkfs.fat --offset=6144 -F 12 -n LOGIC5 x.img 2048 >/dev/null && "
    "mkfs.fat --offset=12288 -F 16 -s 2 -n LOGIC6 x.img 8192 >/dev/null && "
    "mkfs.fat --offset=30720 -F 16 -s 2 -n PRIME3 x.img 8192 >/dev/null && "
    "mcopy -m -i x.img@@3145728 B.DOC :: && mcopy -m -i x.img@@6291456 README.TXT :: && "
    "mcopy -m -i x.img@@15728640 A.TXT ::";

// Writes the partition tables into an image made by HardDisk. The records at sectors 4096 and
// 10240 lie outside the file systems: drive 5 fills sectors 6144 to 10239, so the second record
// follows directly after it.
std::string harddisk(const std::string& made) {
  std::string bytes = made;
  images::setpartition(bytes, 0, 0, 0x83, 1, 2047);
  // The extended partition has to enclose both records and both drives: 4096 + 26624 = 30720,
  // which is just where the primary partition 3 begins.
  images::setpartition(bytes, 0, 1, 0x05, 4096, 26624);
  // The chain: a record at 4096 with drive 5 and a link to the record at
  // 4096 + 6144, which holds drive 6.
  images::setpartition(bytes, 4096, 0, 0x01, Logical5 - 4096, 4096);
  images::setpartition(bytes, 4096, 1, 0x05, 6144, 20480);
  // A drive's start counts from its own record, here 10240 + 2048 = 12288, whereas a link counts
  // from the start of the extended partition. Mixing the two bases would place drive 6 wrongly.
  images::setpartition(bytes, 10240, 0, 0x06, Logical6 - 10240, 16384);
  images::setpartition(bytes, 0, 2, 0x06, Primary3, 16384);
  return bytes;
}

// Partition 3 lies behind drives 5 and 6 on the disk but is chosen before them when no partition
// is asked for, so the test tells the order of the numbers from the order of the sectors. Slot 4
// is empty, and its number is not given to a logical drive.
TEST_F(FatTest, PartitionsAreNumberedAsLinuxNumbersThem) {
  images::sh(dir.dir, HardDisk);
  const std::string bytes = harddisk(image());
  const std::string table =
      "the partition table holds 1: Linux (0x83), 2: extended (0x05), 3: FAT16 (0x06), 5: FAT12 "
      "(0x01), "
      "6: FAT16 (0x06)";
  // Label and record default to empty, so the rows that expect a refusal leave them out.
  struct Case {
    unsigned partition;
    std::string reason, label = {}, record = {};
  };
  const std::vector<Case> cases = {
      // Primary partitions come before logical drives.
      {0, "", "PRIME3", "\\A.TXT 36 1987-05-06 07:08:08"},
      {3, "", "PRIME3", "\\A.TXT 36 1987-05-06 07:08:08"},
      {5, "", "LOGIC5", "\\B.DOC 5000 1988-02-29 18:30:44"},
      {6, "", "LOGIC6", "\\README.TXT 6 1988-03-27 14:05:10"},
      {1, "partition 1 (1: Linux (0x83)) is not a FAT12 or FAT16 file system"},
      {2,
       "partition 2 is an extended partition (2: extended (0x05)), which holds logical drives "
       "numbered from 5"},
      {4, "no partition 4; " + table},
      {7, "no partition 7; " + table},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.partition);
    MemoryImage img(bytes);
    DiskContents c(10, 10);
    ASSERT_EQ(readfatimage(img, c, t.partition), t.reason);
    // After a refusal there are no contents to compare.
    if (!t.reason.empty()) continue;
    EXPECT_EQ(c.label, t.label);
    EXPECT_EQ(recordsof(c), std::vector<std::string>{t.record});
    EXPECT_TRUE(c.notes.empty());
  }

  // A second disk of DOS: all extended; the first logical drive is read.
  std::string second = bytes;
  // Clearing the first and third entries leaves only the extended partition in the main table.
  // locate() skips that one as a container and goes on to its first logical drive.
  images::setpartition(second, 0, 0, 0, 0, 0);
  images::setpartition(second, 0, 2, 0, 0, 0);
  MemoryImage img(second);
  DiskContents c(10, 10);
  ASSERT_EQ(readfatimage(img, c), "");
  EXPECT_EQ(c.label, "LOGIC5");
}

TEST_F(FatTest, TablesWithoutAFatPartitionSayWhatTheyHold) {
  images::sh(dir.dir, HardDisk);
  const std::string made = harddisk(image());
  // Clears a whole sector. locate() goes by the boot sector it finds and not by the partition
  // type, so changing the types alone would still let the file systems be read.
  auto wipe = [](std::string& b, uint32_t sector) { std::fill_n(&b[sector * 512], 512, '\0'); };
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    unsigned partition;
    std::string reason;
  };
  // In the second row the link of 0 leads from the record at 10240 back to the one at 4096; asking
  // for the missing partition 9 makes the reader list what it found, which shows that no drive was
  // taken twice. In the fourth row, sector 60000 lies past the 49152 sectors of the 24 MB image.
  const std::vector<Case> cases = {
      {"no FAT file system in any partition",
       [&](std::string& b) {
         for (uint32_t s : {Logical5, Logical6, Primary3}) wipe(b, s);
         images::setpartition(b, 0, 2, 0x07, Primary3, 16384);
         images::setpartition(b, 4096, 0, 0x83, Logical5 - 4096, 4096);
         images::setpartition(b, 10240, 0, 0x82, Logical6 - 10240, 16384);
       },
       0,
       "not a FAT12 or FAT16 disk image: its partition table holds 1: Linux (0x83), 2: extended "
       "(0x05), "
       "3: NTFS, exFAT or HPFS (0x07), 5: Linux (0x83), 6: Linux swap (0x82)"},
      {"a chain that links back to its first record is read once",
       [&](std::string& b) { images::setpartition(b, 10240, 1, 0x05, 0, 26624); }, 9,
       "no partition 9; the partition table holds 1: Linux (0x83), 2: extended (0x05), 3: FAT16 "
       "(0x06), "
       "5: FAT12 (0x01), 6: FAT16 (0x06)"},
      {"an empty table",
       [&](std::string& b) {
         // Only the four entries are emptied; the sector still counts as a partition table, which
         // gives the message about an empty table and not the plain one.
         for (size_t i = 0; i < 4; ++i) images::setpartition(b, 0, i, 0, 0, 0);
       },
       0, "not a FAT12 or FAT16 disk image (its partition table is empty)"},
      {"a partition past the end of the image",
       [&](std::string& b) { images::setpartition(b, 0, 3, 0x06, 60000, 100); }, 4,
       "partition 4 begins past the end of the image"},
      // Cut where drive 5 begins: the record of drive 6 is gone too.
      {"an image cut before its FAT partitions", [&](std::string& b) { b.resize(Logical5 * 512); },
       0,
       "not a FAT12 or FAT16 disk image: its partition table holds 1: Linux (0x83), 2: extended "
       "(0x05), "
       "3: FAT16 (0x06) past the end of the image, 5: FAT12 (0x01) past the end of the image"},
      // No root entries, no 16-bit FAT size, a 32-bit one.
      {"a FAT32 partition",
       [&](std::string& b) {
         // The rest of the FAT16 boot sector is left as it was, because parseboot() tests the
         // jump, sector size, cluster size and counts before it looks for FAT32.
         for (size_t at : {17, 18, 22, 23}) b[Primary3 * 512 + at] = 0;
         b[Primary3 * 512 + 36] = 9;
       },
       3, "partition 3 holds a FAT32 file system (only FAT12 and FAT16 are read)"},
      {"a floppy image has no partitions",
       [&](std::string& b) { b = images::readbytes(dir.path("f.img")); }, 1,
       "no partition table, so no partition 1 (--partition is for hard disk images)"},
  };
  // The row that uses f.img reads it only when its change is called in the loop, so it is early
  // enough to make the file here.
  images::sh(dir.dir, "mformat -C -i f.img -f 720 ::");
  for (const Case& t : cases)
    EXPECT_EQ(readchanged(made, t.change, t.partition), t.reason) << t.what;
}

TEST_F(FatTest, LabelComesFromTheBootSectorWithoutARootEntry) {
  images::sh(dir.dir,
             "mformat -C -i x.img -f 720 -v BOOTLBL :: && mcopy -m -i x.img README.TXT ::");
  std::string bytes = image();
  // 720K: root directory at sector 1 + 2 * 3; its first entry is the label.
  const size_t root = 7 * 512;
  // Makes sure that the label entry is where the sum puts it before the byte there is overwritten.
  ASSERT_EQ(bytes.substr(root, 7), "BOOTLBL");
  // 0xE5 marks the entry as deleted. entries() then skips it, the label is still empty after the
  // root directory, and read() falls back to the one takeboot() kept from the boot sector.
  bytes[root] = static_cast<char>(0xE5);
  setimage(bytes);
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  EXPECT_EQ(c.label, "BOOTLBL");
  EXPECT_EQ(recordsof(c), std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
}

TEST_F(FatTest, DosOneDiskWithoutParameterBlockIsKnownByItsSizeAndMedia) {
  images::sh(dir.dir, "mformat -C -i x.img -f 160 :: && mcopy -m -i x.img README.TXT ::");
  std::string bytes = image();
  // Clears the jump and the parameter block, so parseboot() gives None and the geometry can only
  // come from dos1disk().
  for (size_t i = 0; i < 62; ++i) bytes[i] = 0;
  // The closing 0x55 0xAA goes too, leaving no boot signature in the sector.
  bytes[510] = bytes[511] = 0;
  setimage(bytes);
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  // Of the 320 sectors, 1 is the boot sector, 2 are FATs and 4 hold the root directory, which
  // leaves 313 clusters of one sector. README.TXT takes one of them, hence 312 free.
  EXPECT_EQ(c.totalBytes, 313u * 512);
  EXPECT_EQ(c.freeBytes, 312u * 512);
  EXPECT_EQ(recordsof(c), std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
}

// The 1.44M layout of mformat: FAT at sector 1, root directory at sector
// 19, cluster 2 at sector 33, and the 2847 clusters of its 2880 sectors
// numbered 2 to 2848.
constexpr size_t FatAt = 512, RootAt = 19 * 512, DataAt = 33 * 512;
constexpr uint16_t LastCluster = 2848;

/// The offset of the entry named (11 bytes, blank-padded) in the directory
/// at `dir`.
size_t entryat(const std::string& image, size_t dir, std::string_view name) {
  // 224 entries of 32 bytes are the size of the root directory. For a subdirectory of one cluster
  // the scan may run on into the clusters behind it, so the name looked for should be one that is
  // there.
  for (size_t at = dir; at < dir + 224 * 32; at += 32)
    if (image.compare(at, 11, name) == 0) return at;
  // Marks the test as failed but lets it go on, with an offset that is still inside the image for
  // the callers to index.
  ADD_FAILURE() << "no entry " << name;
  return dir;
}
uint16_t startof(const std::string& image, size_t entry) {
  return decodeword(reinterpret_cast<const uint8_t*>(&image[entry + fatentry::Cluster]));
}
// Changes the directory entry alone. The clusters of the old chain stay marked in use in the FAT,
// which the reader accepts as long as nothing else is wrong.
void setstart(std::string& image, size_t entry, uint16_t cluster) {
  encodeword(reinterpret_cast<uint8_t*>(&image[entry + fatentry::Cluster]), cluster);
}
// Writes both copies of the FAT, 9 sectors apart, so that they stay alike. The reader follows the
// first one only.
void setfat(std::string& image, uint16_t c, uint16_t v) {
  for (size_t copy = 0; copy < 2; ++copy)
    fattable::setfat12entry(reinterpret_cast<uint8_t*>(&image[FatAt + copy * 9 * 512]), c, v);
}

TEST_F(FatTest, DamagedImagesAreRefusedWithTheirReason) {
  images::sh(dir.dir,
             "mformat -C -i x.img -f 1440 -v WORK :: && mcopy -m -i x.img README.TXT B.DOC :: && "
             "mmd -i x.img ::GAMES ::GAMES/SUB");
  const std::string good = image();
  const size_t readme = entryat(good, RootAt, "README  TXT"),
               big = entryat(good, RootAt, "B       DOC");
  const size_t games = entryat(good, RootAt, "GAMES      ");
  const uint16_t bigStart = startof(good, big), gamesStart = startof(good, games);
  // Cluster 2 is the first one at DataAt, so the offset subtracts 2. GAMES is cluster 13, which
  // puts its entries 11 sectors behind DataAt.
  const size_t sub = entryat(good, DataAt + (gamesStart - 2) * 512, "SUB        ");

  struct Damage {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string reason;
  };
  // B.DOC has clusters 3 to 12. In the first row entry 6 is set to 4, so the chain goes 3, 4, 5,
  // 6, 4 and meets a cluster it has already claimed. In the row of shared clusters README.TXT
  // comes first in the directory and claims 7 to 12; B.DOC then runs into 7, so it is named first
  // in the reason.
  const std::vector<Damage> table = {
      {"chain loops", [&](std::string& b) { setfat(b, bigStart + 3, bigStart + 1); },
       "the FAT chain of \\B.DOC loops"},
      {"chain leaves the disk", [&](std::string& b) { setfat(b, bigStart + 1, 0xF00); },
       "the FAT chain of \\B.DOC points outside the disk (cluster 3840)"},
      {"chain meets a free cluster", [&](std::string& b) { setfat(b, bigStart + 2, 0); },
       "the FAT chain of \\B.DOC runs into a free cluster"},
      {"chain meets a bad cluster", [&](std::string& b) { setfat(b, bigStart, 0xFF7); },
       "the FAT chain of \\B.DOC runs into a bad cluster"},
      {"two files share clusters", [&](std::string& b) { setstart(b, readme, bigStart + 4); },
       "\\B.DOC and \\README.TXT share clusters"},
      {"a folder inside itself", [&](std::string& b) { setstart(b, sub, gamesStart); },
       "the directory \\GAMES\\SUB contains itself"},
      {"a folder that is the root", [&](std::string& b) { setstart(b, sub, 0); },
       "the directory \\GAMES\\SUB contains itself"},
      {"cut inside the root directory", [](std::string& b) { b.resize(12000); },
       "the image is cut short: 12000 of the 1474560 bytes of its file system are there, not even "
       "its FATs and "
       "root directory"},
      // README.TXT, B.DOC, GAMES and SUB take clusters 2 to 14, which end
      // at 33 + 13 sectors.
      {"cut inside a cluster in use", [](std::string& b) { b.resize(46 * 512 - 1); },
       "the image is cut short: 23551 of the 1474560 bytes of its file system are there, and the "
       "clusters in use "
       "need the first 23552"},
      {"FAT too small for the clusters", [](std::string& b) { b[fatboot::SectorsPerFat] = 2; },
       "damaged boot sector (a FAT of 2 sectors is too small for the 2861 clusters of its 2880 "
       "sectors)"},
      {"a total-sector count too large for FAT12 or FAT16",
       [](std::string& b) {
         // With the 16-bit sector count at zero, parseboot() takes the 32-bit one. The clusters in
         // the message are 4000000 less the 33 sectors before the data area.
         b[fatboot::Sectors] = b[fatboot::Sectors + 1] = 0;
         encodelong(reinterpret_cast<uint8_t*>(&b[fatboot::LargeSectors]), 4000000);
       },
       "damaged boot sector (its 4000000 sectors would make 3999967 clusters, more than FAT16 "
       "has)"},
      {"no FAT image", [](std::string& b) { b = std::string(2048, 'x'); },
       "not a FAT12 or FAT16 disk image"},
      {"empty file", [](std::string& b) { b.clear(); },
       "not a FAT12 or FAT16 disk image (too short)"},
  };
  // The row's title is added to a failure, and EXPECT lets the remaining kinds of damage be tried
  // as well.
  for (const Damage& t : table) EXPECT_EQ(readchanged(good, t.damage), t.reason) << t.what;
}

TEST_F(FatTest, ChainsReachTheLastClusterAndNoFurther) {
  images::sh(dir.dir,
             "mformat -C -i x.img -f 1440 -v WORK :: && mcopy -m -i x.img README.TXT B.DOC ::");
  const std::string good = image();
  const size_t readme = entryat(good, RootAt, "README  TXT"),
               big = entryat(good, RootAt, "B       DOC");
  // B.DOC's 5000 bytes take ten clusters; its ninth links to the tenth.
  const uint16_t ninth = startof(good, big) + 8;
  const std::string past = std::to_string(LastCluster + 1);
  struct Case {
    const char* what;
    bool begins;  // README.TXT begins at the cluster, else B.DOC's last link leads there
    uint16_t cluster;
    std::string reason;
  };
  // The rows come in pairs on either side of the limit. Cluster 2848 passes the check in chain(),
  // which refuses from clusters + 2 = 2849 on; an error of one in that bound would turn one row of
  // each pair around.
  const std::vector<Case> cases = {
      {"a chain's last link to the last cluster", false, LastCluster, ""},
      {"a chain's last link past the last cluster", false, LastCluster + 1,
       "the FAT chain of \\B.DOC points outside the disk (cluster " + past + ")"},
      {"a file that begins at the last cluster", true, LastCluster, ""},
      {"a file that begins past the last cluster", true, LastCluster + 1,
       "the FAT chain of \\README.TXT points outside the disk (cluster " + past + ")"},
  };
  for (const Case& t : cases) {
    // Either change leaves clusters in use that belong to no file, such as the old tenth cluster
    // of B.DOC. The rows that expect success show that this is no reason to refuse a disk.
    auto change = [&](std::string& b) {
      if (t.begins)
        setstart(b, readme, t.cluster);
      else
        setfat(b, ninth, t.cluster);
      // The chain ends there, for a reader that takes the cluster as one of the disk's.
      setfat(b, t.cluster, 0xFFF);
    };
    EXPECT_EQ(readchanged(good, change), t.reason) << t.what;
  }
}

TEST_F(FatTest, ImagesWhoseUnusedEndIsCutOffAreReadWithANote) {
  struct Case {
    const char* what;
    std::string commands;
    // The bytes kept: of the image, or of the file system at `base`.
    uint64_t base, kept;
    // The figures in the middle of the note; the words around them are added in the check at the
    // end of the loop.
    std::string note;
  };
  // The first row cuts exactly at the limit: README.TXT, B.DOC and GAMES take 12 clusters, so the
  // last byte in use ends sector 33 + 12 = 45, and 45 * 512 = 23040. One byte less would be
  // refused.
  const std::vector<Case> cases = {
      {"1.44M, cut right after its last cluster in use",
       "mformat -C -i x.img -f 1440 -v WORK :: && mcopy -m -i x.img README.TXT B.DOC :: && mmd -i "
       "x.img ::GAMES",
       0, 45 * 512, "23040 of its 1474560"},
      {"FAT16, cut in its free clusters",
       "mkfs.fat -C -F 16 -n DATA16 x.img 16384 >/dev/null && mcopy -m -i x.img T.ARC ::", 0,
       4000000, "4000000 of its 16777216"},
      {"DOS 1 160K disk, cut", "mformat -C -i x.img -f 160 :: && mcopy -m -i x.img README.TXT ::",
       0, 60000, "60000 of its 163840"},
      {"the last partition of a hard disk image, cut", HardDisk, Primary3 * 512, 1000000,
       "1000000 of its 8388608"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::remove(dir.path("x.img").c_str());
    images::sh(dir.dir, t.commands);
    std::string whole = image();
    // Only the hard disk row has a base, and its image still needs its partition tables.
    if (t.base) whole = harddisk(whole);
    // The row is known by the words in its title, so renaming it would keep the parameter block
    // and the test would no longer cover a DOS 1 disk.
    if (std::string(t.what).find("DOS 1") != std::string::npos) {
      for (size_t i = 0; i < 62; ++i) whole[i] = 0;
      whole[510] = whole[511] = 0;
    }
    // The same image is read whole and cut, and the whole one serves as the expected result for
    // the cut one.
    MemoryImage all(whole), cut(whole.substr(0, t.base + t.kept));
    DiskContents a(100, 100), c(100, 100);
    ASSERT_EQ(readfatimage(all, a), "");
    ASSERT_EQ(readfatimage(cut, c), "");
    EXPECT_EQ(recordsof(c), recordsof(a));
    EXPECT_EQ(c.label, a.label);
    EXPECT_EQ(c.totalBytes, a.totalBytes);
    // Free space is counted from the FAT and not from the bytes present, so the missing free
    // clusters still count.
    EXPECT_EQ(c.freeBytes, a.freeBytes);
    EXPECT_EQ(c.notes,
              std::vector<std::string>{"the image is shorter than its file system: " + t.note +
                                       " bytes are there, and no cluster in use is missing"});
  }
}

TEST_F(FatTest, BootSectorLabelsOfPaddingAloneAreNoLabel) {
  images::sh(dir.dir, "mformat -C -i x.img -f 720 :: && mcopy -m -i x.img README.TXT ::");
  const std::string made = image();
  // takeboot() looks at the label field only behind this mark; without it every row that expects
  // no label would pass for the wrong reason.
  ASSERT_EQ(made[fatboot::Extended], fatboot::ExtendedMark);
  // The fields with NULs give their length of 11, since a string made from a bare literal would
  // end at the first NUL. "NO NAME" is dropped by takeboot(), the fields of padding by labelof().
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(11, '\0'), ""},
      {std::string(11, '\xFF'), ""},
      {std::string(11, ' '), ""},
      {"NO NAME    ", ""},
      {std::string("\xFF\xFF  \0\0\0\0\0\0\0", 11), ""},
      {std::string("DATA\0\0\0\0\0\0\0", 11), "DATA"},
      {"MY DISK    ", "MY DISK"},
  };
  for (const auto& [field, label] : cases) {
    SCOPED_TRACE(label);
    std::string bytes = made;
    // Each field has to be 11 bytes long, or the replacement would shift the rest of the image.
    bytes.replace(fatboot::Label, fatboot::LabelLength, field);
    MemoryImage img(bytes);
    DiskContents c(10, 10);
    ASSERT_EQ(readfatimage(img, c), "");
    EXPECT_EQ(c.label, label);
  }
}

// These kinds of damage do not stop the reading: the file keeps its record, with the size its
// directory entry gives, and a note tells what is missing.
TEST_F(FatTest, FilesWhoseEntryOrChainIsDamagedAreKeptWithANote) {
  images::sh(dir.dir, "mformat -C -i x.img -f 1440 :: && mcopy -m -i x.img README.TXT T.ARC ::");
  const std::string good = image();
  const size_t readme = entryat(good, RootAt, "README  TXT"),
               arc = entryat(good, RootAt, "T       ARC");
  const uint16_t arcStart = startof(good, arc);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<std::string> records, notes;
  };
  const std::vector<std::string> all = {
      "\\README.TXT 6 1988-03-27 14:05:10", "\\T.ARC 5096 1988-04-01 10:00:00",
      "\\T.ARC|A.TXT 36 1987-05-06 07:08:08", "\\T.ARC|B.DOC 5000 1988-02-29 18:30:44"};
  // In the last row the chain ends after two clusters, 1024 bytes. A.TXT takes 29 + 36 = 65 of
  // them and is listed; B.DOC begins at byte 65 and needs 5029 more, so it is left out.
  const std::vector<Case> cases = {
      {"a file without its first cluster",
       [&](std::string& b) { setstart(b, readme, 0); },
       all,
       {"the directory entry of \\README.TXT gives 6 bytes but no first cluster"}},
      {"an archive without its first cluster",
       [&](std::string& b) { setstart(b, arc, 0); },
       {all[0], all[1]},
       {"the directory entry of \\T.ARC gives 5096 bytes but no first cluster; the archive's "
        "members are not "
        "listed"}},
      {"an archive whose chain ends early",
       [&](std::string& b) { setfat(b, arcStart + 1, 0xFFF); },
       {all[0], all[1], all[2]},
       {"the FAT chain of \\T.ARC ends after 1024 of its 5096 bytes",
        "damaged archive \\T.ARC: a member runs past the end of the file at byte 65; the 1 members "
        "before the "
        "damage are listed"}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::string bytes = good;
    t.damage(bytes);
    MemoryImage img(bytes);
    DiskContents c(100, 100);
    ASSERT_EQ(readfatimage(img, c), "");
    EXPECT_EQ(recordsof(c), t.records);
    // The order of the notes counts: file() notes the short chain before it hands the bytes to the
    // archive reader, which adds its own.
    EXPECT_EQ(c.notes, t.notes);
  }
}

// locate() gives this reason before any geometry is worked out. Unlike the same text for a
// partition, it has no number in front.
TEST_F(FatTest, Fat32IsToldApart) {
  images::sh(dir.dir, "mkfs.fat -C -F 32 x.img 40000 >/dev/null");
  DiskContents c(10, 10);
  EXPECT_EQ(read("x.img", c), "a FAT32 file system (only FAT12 and FAT16 are read)");
}

TEST_F(FatTest, RecordsPastTheRoomAreCountedNotKept) {
  images::sh(dir.dir, Floppy);
  // Room for one subdirectory and three files, while the disk has two and seven. Running out of
  // room is not an error, so the read still returns an empty reason.
  DiskContents c(1, 3);
  ASSERT_EQ(read("x.img", c), "");
  EXPECT_EQ(c.numSubdirs, 2u);
  // Members count as files as well: five files on the disk and the two inside T.ARC.
  EXPECT_EQ(c.numFiles, 7u);
  EXPECT_EQ(c.numMembers, 2u);
  EXPECT_EQ(c.paths.size(), 1u);
  EXPECT_EQ(c.files.size(), 3u);
  // The counts above still tell the full size, and this is how a caller learns that the records
  // kept are only part of it.
  EXPECT_FALSE(c.complete());
}

}  // namespace
}  // namespace dlr
