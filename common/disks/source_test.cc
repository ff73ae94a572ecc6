// Sources read as DLRSCAN reads them and DLRFIND reads them again: the
// digest of a disk's structure, which changes with its directories and not
// with its files' bytes, and the bytes of every file handed over as the
// disk is read, compared with what mcopy, the archive's and the CD-ROM's own
// tools get out of the same sources.
#include "common/disks/source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/disks/contents.h"
#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"
#include "tests/support/imdwriter.h"

namespace dlr {
namespace {

using images::q;
namespace fs = std::filesystem;

/// Every file's bytes, by "\PATH\NAME.EXT" (extension dot always there).
class Collected : public FileTaker {
 public:
  void take(const DiskContents& disk, uint32_t number, ImageBytes& bytes) override {
    const FileBlock& b = disk.files[number].block;
    const uint16_t s = b.parent();
    std::string data(bytes.size(), '\0');
    if (!bytes.readat(0, data.data(), data.size())) data = "<read error>";
    files[filekey(s == 0 ? "" : disk.paths[s - 1], b)] = data;
  }
  std::map<std::string, std::string> files;
};

class SourceTest : public ::testing::Test {
 protected:
  SourceTest() {
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "SMALL.DAT", 600, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "BIG.DAT", 9000, "1988-02-29 18:30:44");
    images::makefile(dir.dir, "EMPTY", 0, "1988-02-29 18:30:44");
  }

  /// The one disk of the source at `path`, its files collected when asked.
  SourceDisk read(const std::string& path, Collected* taker = nullptr, unsigned partition = 0) {
    DiskContents blank(200, 200);
    blank.taker = taker;
    SourceDisks got;
    EXPECT_EQ(readsource(media, path, blank, got, partition), "");
    EXPECT_EQ(got.disks.size(), 1u);
    return got.disks.empty() ? SourceDisk{blank, {}, {}} : got.disks[0];
  }

  /// A 1.44M floppy: README.TXT in the root, SMALL.DAT in SUB, BIG.DAT
  /// fragmented around it (its clusters in two runs, as mshowfat shows),
  /// an empty file and an .ARC file.
  std::string floppy(const std::string& name) {
    images::sh(
        dir.dir,
        "rm -f T.ARC && arc asw T.ARC README.TXT SMALL.DAT >/dev/null && mformat -C -f 1440 -v "
        "GAMES07 -i " +
            q(name) + " :: && mcopy -m -i " + q(name) +
            " README.TXT SMALL.DAT EMPTY "
            "T.ARC :: && mmd -i " +
            q(name) + " ::SUB && mcopy -m -i " + q(name) + " SMALL.DAT ::SUB && mdel -i " +
            q(name) + " ::SMALL.DAT && mcopy -m -i " + q(name) + " BIG.DAT ::");
    const std::string chain = images::sh(dir.dir, "mshowfat -i " + q(name) + " ::BIG.DAT");
    EXPECT_NE(chain.find("> <"), std::string::npos) << "BIG.DAT is not fragmented: " << chain;
    return dir.path(name);
  }

  /// What mcopy gets out of the image for the DOS path ("::SUB/SMALL.DAT").
  std::string mcopy(const std::string& image, const std::string& dos) {
    images::sh(dir.dir, "rm -f out.bin && mcopy -n -i " + q(image) + " " + q(dos) + " out.bin");
    return images::readbytes(dir.path("out.bin"));
  }

  // Images, archives and folders made by the tools, read through the real media: the real disk.
  TempDir dir;
  FakeMedia media;
};

TEST_F(SourceTest, AFloppysFilesAreHandedOverAsMcopyGetsThem) {
  const std::string img = floppy("a.img");
  Collected taken;
  SourceDisk d = read(img, &taken);
  EXPECT_EQ(d.kind, SourceKind::Image);
  ASSERT_EQ(taken.files.size(), 5u);
  const std::pair<const char*, const char*> files[] = {{"\\README.TXT", "::README.TXT"},
                                                       {"\\EMPTY.", "::EMPTY"},
                                                       {"\\T.ARC", "::T.ARC"},
                                                       {"\\BIG.DAT", "::BIG.DAT"},
                                                       {"\\SUB\\SMALL.DAT", "::SUB/SMALL.DAT"}};
  for (auto [key, dos] : files) {
    ASSERT_TRUE(taken.files.count(key)) << key;
    EXPECT_EQ(taken.files[key], mcopy(img, dos)) << key;
  }
  EXPECT_EQ(taken.files["\\BIG.DAT"].size(), 9000u);

  // An ImageDisk image of the same floppy gives the same bytes.
  const std::string flat = images::readbytes(img);
  images::writebytes(dir.path("a.imd"), imd::writeimd(flat, imd::floppylayout(flat.size())));
  Collected again;
  read(dir.path("a.imd"), &again);
  EXPECT_EQ(again.files, taken.files);
}

// The digest is of the structure: the same image twice, or with a file's
// bytes or the FAT's second copy changed in place, gives the same; a
// changed directory entry or a change to the FAT read another.
TEST_F(SourceTest, TheDigestFollowsTheStructureNotTheFiles) {
  const std::string img = floppy("a.img");
  const std::string digest = read(img).contents.digest();
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(read(img).contents.digest(), digest);

  std::string bytes = images::readbytes(img);
  const size_t text = bytes.find("DISKLORE test data");
  ASSERT_NE(text, std::string::npos);
  bytes[text] = 'd';
  images::writebytes(img, bytes);
  EXPECT_EQ(read(img).contents.digest(), digest);

  images::sh(dir.dir, "cp a.img b.img && mattrib -i b.img +r ::README.TXT");
  EXPECT_NE(read(dir.path("b.img")).contents.digest(), digest);
  // The second FAT starts after the reserved sector and the 9 of the first.
  bytes[512 + 9 * 512 + 100] ^= 1;
  images::writebytes(dir.path("c.img"), bytes);
  EXPECT_EQ(read(dir.path("c.img")).contents.digest(), digest);
  bytes[512 + 100] ^= 1;
  images::writebytes(dir.path("d.img"), bytes);
  EXPECT_NE(read(dir.path("d.img")).contents.digest(), digest);
}

TEST_F(SourceTest, AFoldersDigestFollowsItsListings) {
  fs::create_directories(dir.path("fold/SUB"));
  images::sh(dir.dir, "cp -p README.TXT fold && cp -p SMALL.DAT fold/SUB");
  Collected taken;
  SourceDisk d = read(dir.path("fold"), &taken);
  EXPECT_EQ(d.kind, SourceKind::Folder);
  EXPECT_EQ(taken.files, (std::map<std::string, std::string>{
                             {"\\README.TXT", images::readbytes(dir.path("README.TXT"))},
                             {"\\SUB\\SMALL.DAT", images::readbytes(dir.path("SMALL.DAT"))}}));
  const std::string digest = d.contents.digest();
  EXPECT_EQ(read(dir.path("fold")).contents.digest(), digest);
  images::settime(dir.path("fold/SUB"), "SMALL.DAT", "1999-01-01 00:00:00");
  EXPECT_NE(read(dir.path("fold")).contents.digest(), digest);
}

// A zipped folder, a CD-ROM image and a member of an archive of images
// hand over the bytes their own tools get out of them.
TEST_F(SourceTest, ArchivesAndCdRomsHandOverTheirFiles) {
  fs::create_directories(dir.path("fold/SUB"));
  images::sh(
      dir.dir,
      "cp README.TXT fold && cp BIG.DAT fold/SUB && cd fold && zip -qr ../folder.zip . && cd .. && "
      "genisoimage -quiet -o cd.iso fold 2>/dev/null");
  const std::map<std::string, std::string> want = {
      {"\\README.TXT", images::readbytes(dir.path("README.TXT"))},
      {"\\SUB\\BIG.DAT", images::readbytes(dir.path("BIG.DAT"))}};
  Collected zipped, iso;
  EXPECT_EQ(read(dir.path("folder.zip"), &zipped).kind, SourceKind::Archive);
  EXPECT_EQ(zipped.files, want);
  EXPECT_EQ(read(dir.path("cd.iso"), &iso).kind, SourceKind::Image);
  EXPECT_EQ(iso.files, want);
  EXPECT_EQ(images::sh(dir.dir, "isoinfo -i cd.iso -x '/SUB/BIG.DAT;1'"),
            want.at("\\SUB\\BIG.DAT"));

  // Only the member asked for is read of an archive of images.
  floppy("one.img");
  images::sh(dir.dir,
             "mformat -C -f 720 -v OTHER -i two.img :: && zip -q pair.zip two.img one.img");
  DiskContents blank(200, 200);
  Collected member;
  blank.taker = &member;
  blank.onlyMember = "one.img";
  SourceDisks got;
  ASSERT_EQ(readsource(media, dir.path("pair.zip"), blank, got), "");
  ASSERT_EQ(got.disks.size(), 1u);
  EXPECT_EQ(got.disks[0].member, "one.img");
  EXPECT_EQ(member.files.at("\\BIG.DAT"), mcopy("one.img", "::BIG.DAT"));
}

// The line of a source: its path with links resolved, and the size and
// time of a file.
TEST_F(SourceTest, TheLineOfASourceTellsWhereItIs) {
  floppy("a.img");
  fs::create_symlink(dir.path("a.img"), dir.path("link.img"));
  SourceDisk d = read(dir.path("link.img"));
  std::optional<DiskSource> s = sourceof(media, dir.path("link.img"), d);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->path, fs::canonical(dir.path("a.img")).string());
  EXPECT_EQ(s->kind, SourceKind::Image);
  EXPECT_EQ(s->size, fs::file_size(dir.path("a.img")));
  ASSERT_TRUE(s->modified);
  EXPECT_EQ(s->digest, d.contents.digest());
  fs::create_directories(dir.path("fold"));
  std::optional<DiskSource> folder = sourceof(media, dir.path("fold"), read(dir.path("fold")));
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->size);
  EXPECT_FALSE(folder->modified);
}

}  // namespace
}  // namespace dlr
