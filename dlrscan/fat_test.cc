// The FAT reader on images made by mtools and dosfstools: every record
// compared with what the tools were told to write, and each kind of damage
// refused with its reason.
#include "dlrscan/fat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "common/catalogue/textline.h"
#include "common/platform/fake_host.h"
#include "tests/support/diskimages.h"
#include "tests/support/diskrecords.h"

namespace dlr {
namespace {

using images::q;

// One image and what reading it must give. An empty label means the disk has none, and the records
// are compared in order: the directories first, then the files, each folder's own before those of
// its subfolders.
struct Image {
  const char* what;
  /// Shell commands run in the test's folder; they make x.img.
  std::vector<std::string> commands;
  std::string label;
  uint64_t total;  // 0: the free figure plus the used clusters, from mtools
  bool bootable;
  std::vector<std::string> records;
};

/// Host files the images are made of, with their times.
void makeinputs(const std::string& dir) {
  // B.DOC fills ten clusters of 512 bytes (5000 / 512, rounded up), enough of a chain to damage in
  // its middle. The files copied straight into an image have even seconds, because FAT times go in
  // steps of two.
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
  // The archive's time is set after arc has written it, since mcopy -m carries that time into the
  // image.
  images::sh(dir, "arc asw T.ARC A.TXT B.DOC >/dev/null && touch -d '1988-04-01 10:00:00 UTC' T.ARC");
}

const std::string Floppy =
    "mformat -C -i x.img -f 1440 -v WORK :: && "
    "mcopy -m -i x.img README.TXT LongFileName.document HIDDEN.SYS GONE.TXT :: && "
    "mattrib -i x.img +h +s ::HIDDEN.SYS && mdel -i x.img ::GONE.TXT && "
    "mmd -i x.img ::GAMES ::GAMES/ARCADE && mcopy -m -i x.img T.ARC ::GAMES && "
    "mcopy -m -i x.img PAC.EXE ::GAMES/ARCADE";

// A.TXT loses its odd second (07:08:09 becomes 07:08:08) in the archive's DOS time. T.ARC is 36 +
// 5000 bytes of data, two member headers of 29 bytes and an end mark of 2, which makes 5096.
// GONE.TXT must not appear, as it was deleted.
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

class FatTest : public ::testing::Test {
 protected:
  void SetUp() override { makeinputs(dir.dir); }

  // Returns the reader's own message, empty when the disk was read, so that a test can compare the
  // reason for a refusal directly.
  std::string read(const std::string& name, DiskContents& c) {
    MemoryImage image(images::readbytes(dir.path(name)));
    return readfatimage(image, c);
  }

  std::string image() const { return images::readbytes(dir.path("x.img")); }
  void setimage(const std::string& bytes) const { images::writebytes(dir.path("x.img"), bytes); }

  // GoogleTest makes a new fixture for each test, so each has its own folder object and its own
  // x.img.
  TempDir dir;
};

// The totals are whole clusters behind the system area. 1.44M: 2880 sectors less 33 leave 2847
// clusters of 512 bytes, 1457664. 360K: 720 less 12 leave 354 clusters of 1024 bytes, 362496.
TEST_F(FatTest, ImagesMadeByTheToolsGiveWhatTheToolsWrote) {
  const std::vector<Image> table = {
      {"1.44M floppy: label, subdirectories, hidden, long and deleted names, an archive",
       {Floppy},
       "WORK",
       1457664,
       false,
       FloppyRecords},
      {"360K system disk: IO.SYS and MSDOS.SYS first",
       {"mformat -C -i x.img -f 360 -v SYSDISK :: && mcopy -m -i x.img IO.SYS MSDOS.SYS COMMAND.COM ::"},
       "SYSDISK",
       362496,
       true,
       {"\\IO.SYS 22000 1987-08-11 12:00:00", "\\MSDOS.SYS 30000 1987-08-11 12:00:00",
        "\\COMMAND.COM 25308 1987-08-11 12:00:00"}},
      {"720K, system files in another order: not bootable",
       {"mformat -C -i x.img -f 720 -v DATA :: && mcopy -m -i x.img COMMAND.COM IO.SYS MSDOS.SYS ::"},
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
    // The rows share one file name and their commands create the file with -C, so the image of the
    // row before must be gone first.
    std::remove(dir.path("x.img").c_str());
    for (const std::string& c : t.commands) images::sh(dir.dir, c);
    DiskContents c(100, 100);
    ASSERT_EQ(read("x.img", c), "");
    EXPECT_EQ(c.label, t.label);
    // The expected free figure comes from mdir, which works it out independently of the reader
    // under test.
    EXPECT_EQ(c.freeBytes, images::mdirfree(dir.dir, "x.img"));
    if (t.total) {
      EXPECT_EQ(c.totalBytes, t.total);
    }
    // The 360K disk has a volume label too, but bootable looks at the first two files, and a label
    // is none. The 720K disk holds the same system files behind COMMAND.COM and must not count.
    EXPECT_EQ(c.bootable, t.bootable);
    EXPECT_EQ(recordsof(c), t.records);
    EXPECT_TRUE(c.notes.empty());
  }
}

// With -s 4 a cluster is 4 * 512 = 2048 bytes. The 6 bytes of README.TXT take up one whole
// cluster, and the label takes none, because the root directory lies outside the clusters.
TEST_F(FatTest, Fat16TotalIsItsClustersTimesTheClusterSize) {
  images::sh(dir.dir, "mkfs.fat -C -F 16 -s 4 -n DATA16 x.img 16384 >/dev/null && mcopy -i x.img README.TXT ::");
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  // One cluster of 4 sectors holds README.TXT; the rest is free.
  EXPECT_EQ(c.totalBytes, images::mdirfree(dir.dir, "x.img") + 2048);
  EXPECT_EQ(c.totalBytes % 2048, 0u);
}

TEST_F(FatTest, HardDiskImageIsReadAtItsFatPartition) {
  // A FAT16 file system 1 MB into the image, and a partition table whose
  // second entry points at it (the first is some other system's).
  images::sh(dir.dir,
             "truncate -s 20M x.img && mkfs.fat --offset=2048 -F 16 -n PART x.img 16384 >/dev/null && "
             "mcopy -m -i x.img@@1048576 README.TXT ::");
  std::string bytes = image();
  // Fills entry i of the table, 16 bytes each from offset 446, so entry 1 starts at 462. The flag
  // 0x80 is one of the two values a partition table may have there; the start and length are
  // counted in sectors.
  auto entry = [&](size_t i, uint8_t type, uint32_t first, uint32_t sectors) {
    uint8_t* e = reinterpret_cast<uint8_t*>(&bytes[446 + 16 * i]);
    e[0] = 0x80;
    e[4] = type;
    encodelong(e + 8, first);
    encodelong(e + 12, sectors);
  };
  // The second entry must match where the tools wrote: sector 2048 * 512 is byte 1048576, the
  // offset given to mcopy, and 16384 KB are 32768 sectors. No partition is asked for, so the
  // reader has to pass over type 0x83 by itself.
  entry(0, 0x83, 1, 2047);
  entry(1, 0x06, 2048, 32768);
  bytes[510] = 0x55;
  bytes[511] = static_cast<char>(0xAA);
  setimage(bytes);
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  EXPECT_EQ(c.label, "PART");
  EXPECT_EQ(recordsof(c), std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
}

TEST_F(FatTest, LabelComesFromTheBootSectorWithoutARootEntry) {
  images::sh(dir.dir, "mformat -C -i x.img -f 720 -v BOOTLBL :: && mcopy -m -i x.img README.TXT ::");
  std::string bytes = image();
  // 720K: root directory at sector 1 + 2 * 3; its first entry is the label.
  const size_t root = 7 * 512;
  ASSERT_EQ(bytes.substr(root, 7), "BOOTLBL");
  // 0xE5 marks the entry deleted, which leaves the boot sector as the only source of the label. A
  // 0 here would end the directory and hide README.TXT as well.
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
  // Clears the jump, the parameter block and the boot sector's label, leaving the image size and
  // the media byte in the FAT to tell the geometry.
  for (size_t i = 0; i < 62; ++i) bytes[i] = 0;
  // Without the 0x55 0xAA signature the sector cannot pass for a partition table either.
  bytes[510] = bytes[511] = 0;
  setimage(bytes);
  DiskContents c(10, 10);
  ASSERT_EQ(read("x.img", c), "");
  // 320 sectors less one boot sector, two FATs of one sector and four root directory sectors leave
  // 313 clusters of one sector. README.TXT uses one of them.
  EXPECT_EQ(c.totalBytes, 313u * 512);
  EXPECT_EQ(c.freeBytes, 312u * 512);
  EXPECT_EQ(recordsof(c), std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
}

// The 1.44M layout of mformat: FAT at sector 1, root directory at sector
// 19, cluster 2 at sector 33.
constexpr size_t FatAt = 512, RootAt = 19 * 512, DataAt = 33 * 512;

/// The offset of the entry named (11 bytes, blank-padded) in the directory
/// at `dir`.
size_t entryat(const std::string& image, size_t dir, std::string_view name) {
  // 224 entries are the whole root directory. In a subdirectory the search runs on past its
  // cluster, so the name has to be one that is there. A missing name fails the test but still
  // returns a usable offset.
  for (size_t at = dir; at < dir + 224 * 32; at += 32)
    if (image.compare(at, 11, name) == 0) return at;
  ADD_FAILURE() << "no entry " << name;
  return dir;
}
uint16_t startof(const std::string& image, size_t entry) {
  return decodeword(reinterpret_cast<const uint8_t*>(&image[entry + 26]));
}
void setstart(std::string& image, size_t entry, uint16_t cluster) {
  encodeword(reinterpret_cast<uint8_t*>(&image[entry + 26]), cluster);
}
// Sets a 12-bit entry in both FAT copies, 9 sectors apart, so the damage is there whichever copy
// is read. Two entries share three bytes: entry 5 starts at byte 5 + 2 = 7 and takes the upper 12
// bits of the word, entry 4 at byte 6 takes the lower 12. The mask keeps the neighbour's four
// bits.
void setfat(std::string& image, uint16_t c, uint16_t v) {
  for (size_t copy = 0; copy < 2; ++copy) {
    auto* p = reinterpret_cast<uint8_t*>(&image[FatAt + copy * 9 * 512 + c + c / 2]);
    uint16_t w = decodeword(p);
    w = c & 1 ? static_cast<uint16_t>((w & 0x000F) | (v << 4)) : static_cast<uint16_t>((w & 0xF000) | (v & 0xFFF));
    encodeword(p, w);
  }
}

TEST_F(FatTest, DamagedImagesAreRefusedWithTheirReason) {
  images::sh(dir.dir,
             "mformat -C -i x.img -f 1440 -v WORK :: && mcopy -m -i x.img README.TXT B.DOC :: && "
             "mmd -i x.img ::GAMES ::GAMES/SUB");
  const std::string good = image();
  const size_t readme = entryat(good, RootAt, "README  TXT"), big = entryat(good, RootAt, "B       DOC");
  const size_t games = entryat(good, RootAt, "GAMES      ");
  const uint16_t bigStart = startof(good, big), gamesStart = startof(good, games);
  // Clusters are numbered from 2 and are one sector long here, so the folder's entries begin
  // (gamesStart - 2) sectors into the data area.
  const size_t sub = entryat(good, DataAt + (gamesStart - 2) * 512, "SUB        ");

  struct Damage {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string reason;
  };
  // The clusters of this disk run from 2 to 2848, so 0xF00 (3840) lies outside, while 0xFF7 is the
  // mark of a bad cluster. A subdirectory starting at cluster 0 means the root. A FAT of 2 sectors
  // has room for only 682 entries of 12 bits, far fewer than the clusters need.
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
      {"cut short", [](std::string& b) { b.resize(1000000); },
       "the image is cut short: 1000000 of the 1474560 bytes of its file system are there"},
      {"FAT too small for the clusters", [](std::string& b) { b[22] = 2; },
       "damaged boot sector (the FAT is too small for the disk)"},
      {"no FAT image", [](std::string& b) { b = std::string(2048, 'x'); }, "not a FAT12 or FAT16 disk image"},
      {"empty file", [](std::string& b) { b.clear(); }, "not a FAT12 or FAT16 disk image (too short)"},
  };
  for (const Damage& t : table) {
    SCOPED_TRACE(t.what);
    // Each row damages a fresh copy, so the offsets taken from the good image hold for all rows
    // and no damage carries over.
    std::string bytes = good;
    t.damage(bytes);
    MemoryImage img(bytes);
    DiskContents c(100, 100);
    EXPECT_EQ(readfatimage(img, c), t.reason);
  }
}

TEST_F(FatTest, Fat32IsToldApart) {
  // 40000 KB are 80000 sectors, which leaves room for more than the 65524 clusters that FAT16 can
  // have.
  images::sh(dir.dir, "mkfs.fat -C -F 32 x.img 40000 >/dev/null");
  DiskContents c(10, 10);
  EXPECT_EQ(read("x.img", c), "a FAT32 file system (only FAT12 and FAT16 are read)");
}

TEST_F(FatTest, RecordsPastTheRoomAreCountedNotKept) {
  images::sh(dir.dir, Floppy);
  // There is room for one subdirectory and three files. Running out is no error: the counts go on,
  // and complete() tells that records are lacking.
  DiskContents c(1, 3);
  ASSERT_EQ(read("x.img", c), "");
  EXPECT_EQ(c.numSubdirs, 2u);
  // Five files on the disk and the two members of T.ARC, which count as files too.
  EXPECT_EQ(c.numFiles, 7u);
  EXPECT_EQ(c.numMembers, 2u);
  EXPECT_EQ(c.paths.size(), 1u);
  EXPECT_EQ(c.files.size(), 3u);
  EXPECT_FALSE(c.complete());
}

}  // namespace
}  // namespace dlr
