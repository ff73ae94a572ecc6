// The ImageDisk reader on images written by the test's own writer from
// floppies made by mtools: the same records as the raw image gives, the
// sectors ImageDisk could not read counted, and damaged files refused.
#include "common/disks/imd.h"

#include <gtest/gtest.h>

#include "common/disks/fat.h"
#include "common/disks/image.h"
#include "tests/support/diskimages.h"
#include "tests/support/diskrecords.h"
#include "tests/support/fakehost.h"
#include "tests/support/imdwriter.h"

namespace dlr {
namespace {

class ImdTest : public ::testing::Test {
 protected:
  /// A floppy of `kilobytes` made by mtools: a label, files in the root and
  /// a subdirectory, an .ARC file.
  std::string floppy(int kilobytes) {
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    // The old image and archive are removed first because a test may call this several times in
    // one folder, and arc would otherwise add to the earlier T.ARC.
    images::sh(dir.dir,
               "rm -f x.img T.ARC && arc asw T.ARC A.TXT B.DOC >/dev/null && "
               "mformat -C -i x.img -f " +
                   std::to_string(kilobytes) +
                   " -v OLDDISK :: && "
                   "mcopy -m -i x.img README.TXT :: && mmd -i x.img ::UTIL && mcopy -m -i x.img "
                   "T.ARC B.DOC ::UTIL");
    // The bytes are returned rather than the path, so a later call that rewrites x.img leaves
    // earlier results as they were.
    return images::readbytes(dir.path("x.img"));
  }

  /// The raw image's records, as the FAT reader finds them.
  std::vector<std::string> raw(const std::string& flat) {
    // The expected records come from the FAT reader itself, so these tests check how the flat
    // image is rebuilt, not how FAT is read.
    MemoryImage image(flat);
    DiskContents c(50, 50);
    EXPECT_EQ(readfatimage(image, c), "");
    return recordsof(c);
  }

  // mtools makes the images on the real disk.
  TempDir dir;
};

// Each row varies the way the same floppy is stored: fill bytes or full sectors, order within a
// track, maps, numbering. The reader must undo all of it, so the outcome is compared with the raw
// image.
TEST_F(ImdTest, ImagesGiveTheRecordsOfTheSameDiskAsARawImage) {
  struct Case {
    const char* what;
    int kilobytes;
    void (*shape)(imd::Layout&);
  };
  const Case table[] = {
      {"1.44M, compressed sectors, in order", 1440, [](imd::Layout&) {}},
      {"360K, nothing compressed, interleave 3", 360,
       [](imd::Layout& l) {
         l.compress = false;
         // Sectors now stand in the file in another order than on the disk; they reach their
         // places by number only.
         l.interleave = 3;
       }},
      {"720K with cylinder and head maps, deleted data", 720,
       [](imd::Layout& l) {
         l.cylinderMap = l.headMap = true;
         // Deleted data has record types of its own, but the reader treats it as ordinary data, so
         // no note is expected for it below.
         l.deleted = {0, 1, 5, 700};
       }},
      {"1.2M, sectors numbered from 0", 1200, [](imd::Layout& l) { l.firstSector = 0; }},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    const std::string flat = floppy(t.kilobytes);
    imd::Layout layout = imd::floppylayout(flat.size());
    // Changes the default layout before the image is written; the lambdas capture nothing and so
    // fit a plain function pointer.
    t.shape(layout);
    MemoryImage file(imd::writeimd(flat, layout));
    EXPECT_TRUE(isimdimage(file));
    EXPECT_EQ(imagekind(file), ImageKind::ImageDisk);
    DiskContents c(50, 50);
    ASSERT_EQ(readimage(file, ImageKind::ImageDisk, c), "");
    EXPECT_EQ(c.label, "OLDDISK");
    EXPECT_EQ(recordsof(c), raw(flat));
    MemoryImage rawImage(flat);
    DiskContents r(50, 50);
    ASSERT_EQ(readfatimage(rawImage, r), "");
    // Sizes come from the rebuilt image, so a sector too many or misplaced structures would show
    // here even if the files matched.
    EXPECT_EQ(c.totalBytes, r.totalBytes);
    EXPECT_EQ(c.freeBytes, r.freeBytes);
    // Empty notes also show that no place in the flat image stayed unfilled and no sector counted
    // as faulty.
    EXPECT_TRUE(c.notes.empty());
    EXPECT_TRUE(c.comments.empty());
  }
}

TEST_F(ImdTest, SectorsTheImageLacksReadAsZerosAndAreCounted) {
  const std::string flat = floppy(1440);
  imd::Layout layout = imd::floppylayout(flat.size());
  // Sectors of the free space at the end of the disk, and one whole track
  // (cylinder 79, head 1).
  layout.unavailable = {2800, 2801, 2802};
  // 2880 sectors over 160 tracks make 18 a track, so track 159 holds sectors 2862 to 2879 and does
  // not overlap the three above. Together that is 3 + 18 = 21 absent sectors.
  layout.missingTracks = {159};
  // A sector read with an error still has its data, so it is counted as faulty and not as absent.
  layout.errors = {2700};
  MemoryImage file(imd::writeimd(flat, layout));
  DiskContents c(50, 50);
  ASSERT_EQ(readimd(file, c), "");
  // The sectors taken away belong to free space, so the files and their records must not change.
  EXPECT_EQ(recordsof(c), raw(flat));
  ASSERT_EQ(c.notes.size(), 2u);
  EXPECT_EQ(
      c.notes[0],
      "21 sectors of the disk are not in the image (not read when it was made) and read as zeros");
  EXPECT_EQ(c.notes[1], "1 sector was read with a data error when the image was made");

  // A sector of a file that was unavailable: the file is listed, its bytes
  // (here the .ARC file's first cluster) read as zeros, so its members are
  // not.
  size_t arcAt = flat.find(std::string("A.TXT\0", 6));
  // In the archive the member's name follows a 0x1A mark and a type byte, so a mark two bytes back
  // shows that the archive's header was found. The FAT directory pads its names with blanks and
  // cannot match.
  ASSERT_TRUE(arcAt != std::string::npos && arcAt >= 2 && flat[arcAt - 2] == '\x1a');
  arcAt -= 2;
  layout = imd::floppylayout(flat.size());
  // Turns the byte offset into the number of the 512-byte sector that holds the start of the
  // archive.
  layout.unavailable = {arcAt / 512};
  MemoryImage damaged(imd::writeimd(flat, layout));
  DiskContents d(50, 50);
  ASSERT_EQ(readimd(damaged, d), "");
  // The archive's note comes from the FAT reader and therefore precedes the one on absent sectors.
  ASSERT_EQ(d.notes.size(), 2u);
  EXPECT_NE(d.notes[0].find("damaged archive \\UTIL\\T.ARC"), std::string::npos) << d.notes[0];
  EXPECT_EQ(
      d.notes[1],
      "1 sector of the disk is not in the image (not read when it was made) and read as zeros");
}

TEST_F(ImdTest, TheHeadersCommentGivesTheDiskItsCommentLines) {
  const std::string flat = floppy(360);
  imd::Layout layout = imd::floppylayout(flat.size());
  layout.comment =
      "  Lotus 1-2-3 release 2, disk 1 \r\n\r\nSystem\tdisk" + std::string(300, 'x') + "\r\n";
  MemoryImage file(imd::writeimd(flat, layout));
  DiskContents c(50, 50);
  ASSERT_EQ(readimd(file, c), "");
  // Three lines go in; the blank one in the middle is dropped.
  ASSERT_EQ(c.comments.size(), 2u);
  EXPECT_EQ(c.comments[0], "Lotus 1-2-3 release 2, disk 1");
  // The tab became a blank. "System disk" has 11 characters, and 243 of the 300 that follow fit
  // into the limit of 254.
  EXPECT_EQ(c.comments[1], "System disk" + std::string(243, 'x'));
}

TEST_F(ImdTest, DamagedImagesAreRefusedWithTheirReason) {
  const std::string flat = floppy(360);
  const std::string good = imd::writeimd(flat, imd::floppylayout(flat.size()));
  // Offset of the first track header. From here byte 0 is the mode, 2 the head, 3 the sector
  // count, 4 the size code, and the sector numbers start at 5.
  const size_t tracks = good.find('\x1a') + 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Damages one byte of a fresh copy, so each row has a single fault.
  auto patched = [&](size_t at, char c) {
    std::string s = good;
    s[tracks + at] = c;
    return s;
  };
  std::string mixed = good;
  {
    // The second track's sectors of 1024 bytes, half as many.
    imd::Layout big = imd::floppylayout(flat.size());
    // One track of 9 * 1024 = 9216 bytes, which is the length cut from the floppy below.
    big.sectors = 9;
    big.sectorSize = 1024;
    big.cylinders = 1;
    big.heads = 1;
    // Only what follows the end mark is appended, since a second header would be read as a track.
    const std::string other = imd::writeimd(flat.substr(0, 9 * 1024), big);
    mixed += other.substr(other.find('\x1a') + 1);
  }
  // The record type of the first sector is at 5 + 9, behind nine sector numbers. The last row is a
  // track of only 11 bytes, but cylinder 255, head 1 and numbers 0 and 255 ask for 256 * 2 * 256
  // places of 8192 bytes, which is 1 GiB.
  const Case table[] = {
      {"no end mark", "IMD 1.18: 25/12/2026 14:05:09\r\nno end",
       "damaged ImageDisk header (no end mark 0x1A)"},
      {"cut in a track header", good.substr(0, tracks + 3),
       "the image is cut short in the track at byte"},
      {"cut in a sector", good.substr(0, good.size() - 100),
       "the image is cut short in the track at byte"},
      {"mode 6", patched(0, 6), "a damaged track header at byte"},
      {"head 2", patched(2, 2), "a damaged track header at byte"},
      {"size code 7", patched(4, 7), "a damaged track header at byte"},
      {"a table of sector sizes", patched(4, '\xff'),
       "a track of sectors of different sizes at byte"},
      {"record type 9", patched(5 + 9, 9), "a damaged sector record (type 9) at byte"},
      {"tracks of two sizes", mixed, "tracks of different sector sizes"},
      {"only a header", "IMD 1.18: 25/12/2026\x1a", "an ImageDisk image without sectors"},
      {"sectors spread over more than 64 MiB",
       good.substr(0, tracks) + std::string("\x03\xff\x01\x02\x06\x00\xff\x02\x00\x02\x00", 11),
       "the sectors of the image would make more than 64 MiB"},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    MemoryImage file(t.bytes);
    DiskContents c(50, 50);
    const std::string why = readimd(file, c);
    // Compares the beginning only, because many reasons go on with a byte offset.
    EXPECT_EQ(why.rfind(t.reason, 0), 0u) << why;
  }
}

}  // namespace
}  // namespace dlr
