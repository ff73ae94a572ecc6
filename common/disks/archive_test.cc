// Archives as sources, made by zip, 7z, tar and the compressors from
// images made by mtools: each image a disk in the order the tools list the
// members, a zipped folder one disk as the folder itself reads, damaged
// archives refused whole.
#include "common/disks/archive.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/disks/fat.h"
#include "common/disks/folder.h"
#include "tests/support/diskimages.h"
#include "tests/support/diskrecords.h"
#include "tests/support/fakehost.h"
#include "tests/support/imdwriter.h"

namespace dlr {
namespace {

using images::q;

// Every test starts with the same small set of files and two floppy images in a fresh temporary
// directory. Expected values come from the FAT reader, the folder reader or the tools' own
// listings, so a test compares two routes to the same records instead of a stored copy.
class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() {
    // Host file times are turned into DOS dates by local time, so the zone is pinned before any
    // file is made. The shell commands inherit it too.
    setenv("TZ", "UTC0", 1);
    tzset();
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    // DISK1.IMG carries a label and files in its root, DISK2.IMG has no label and one
    // subdirectory. T.ARC holds its two members uncompressed, which fixes its size: 36 + 5000
    // bytes of data, two headers of 29 and an end entry of 2 make 5096.
    images::sh(
        dir.dir,
        "arc asw T.ARC A.TXT B.DOC >/dev/null && touch -d '1988-04-01 10:00:00 UTC' T.ARC && "
        "mformat -C -i DISK1.IMG -f 360 -v GAMES1 :: && mcopy -m -i DISK1.IMG README.TXT T.ARC :: "
        "&& "
        "mformat -C -i DISK2.IMG -f 720 :: && mmd -i DISK2.IMG ::DOCS && "
        "mcopy -m -i DISK2.IMG B.DOC ::DOCS");
  }

  /// The archive's disks, or why it cannot be read.
  std::string read(const std::string& name, SourceDisks& out) {
    // Declared before the reader, so that it is destroyed after it.
    MemoryImage bytes(images::readbytes(dir.path(name)));
    std::unique_ptr<ArchiveReader> a = openarchive(bytes);
    if (!a) return "not an archive";
    return readarchive(*a, name, DiskContents(100, 100), out);
  }

  /// The records of an image file as the FAT reader gives them.
  std::vector<std::string> imagerecords(const std::string& name) {
    MemoryImage image(images::readbytes(dir.path(name)));
    DiskContents c(100, 100);
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has a
    // result.
    EXPECT_EQ(readfatimage(image, c), "");
    return recordsof(c);
  }

  /// The records of a folder of the host as the folder reader gives them.
  std::vector<std::string> folderrecords(const std::string& name, DiskContents& c) {
    // Fills the caller's `c`, so one DiskContents must not be passed for two folders.
    std::unique_ptr<Media> media = makehostmedia();
    EXPECT_EQ(readfolder(*media, dir.path(name), c), "");
    return recordsof(c);
  }

  /// The names of the lines that begin with `prefix`, in their order.
  std::vector<std::string> listed(const std::string& command, const std::string& prefix = "") {
    std::istringstream in(images::sh(dir.dir, command));
    std::vector<std::string> out;
    // Searching backwards from position 0 can only match at the start of the line. An empty prefix
    // matches there too, so every line is kept whole.
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }

  // The archivers (zip, 7z, arc) write their archives on the real disk.
  TempDir dir;
};

TEST_F(ArchiveTest, EachImageIsADiskInTheOrderOfTheMembers) {
  struct Case {
    const char* name;
    std::string make, list, prefix;
  };
  // Neither sorted nor images only: a reader that sorted the members, or took README.TXT for a
  // disk, would fail.
  const std::string members = "DISK2.IMG README.TXT DISK1.IMG";
  const Case table[] = {
      {"a.zip", "zip -q -X a.zip " + members, "unzip -Z1 a.zip", ""},
      {"a.7z", "7z a -bd -bso0 a.7z " + members, "7z l -slt a.7z", "Path = "},
      {"a.tar", "tar cf a.tar " + members, "tar tf a.tar", ""},
      {"a.tar.gz", "tar czf a.tar.gz " + members, "tar tzf a.tar.gz", ""},
      {"a.tbz", "tar cjf a.tbz " + members, "tar tjf a.tbz", ""},
      {"a.tar.xz", "tar cJf a.tar.xz " + members, "tar tJf a.tar.xz", ""},
      {"a.tar.zst", "tar --zstd -cf a.tar.zst " + members, "tar --zstd -tf a.tar.zst", ""},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.name);
    images::sh(dir.dir, t.make);
    std::vector<std::string> order;
    // The order is taken from the tool because an archiver may store members in another order than
    // it was given them. The filter drops README.TXT and also the line in which 7z names the
    // archive itself.
    for (const std::string& m : listed(t.list, t.prefix))
      if (m.find(".IMG") != std::string::npos) order.push_back(m);
    // The loop below indexes both lists up to 1, so their sizes must be settled first.
    ASSERT_EQ(order.size(), 2u);
    SourceDisks out;
    ASSERT_EQ(read(t.name, out), "");
    ASSERT_EQ(out.disks.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(out.disks[k].member, order[k]);
      // The base is the member without its extension: the first five characters of "DISK1.IMG" are
      // "DISK1".
      EXPECT_EQ(out.disks[k].base, order[k].substr(0, 5));
      EXPECT_EQ(recordsof(out.disks[k].contents), imagerecords(order[k]));
    }
    EXPECT_TRUE(out.errors.empty());
    // A member passed over is a note and not an error; the archive still counts as read.
    EXPECT_EQ(out.notes,
              std::vector<std::string>{"1 member that is not a disk image was passed over"});
  }
}

TEST_F(ArchiveTest, ImageDiskAndIsoMembersAreDisksToo) {
  const std::string flat = images::readbytes(dir.path("DISK1.IMG"));
  // Wraps the sectors of the flat image in the ImageDisk format, so the member must give the same
  // records as DISK1.IMG itself.
  images::writebytes(dir.path("DISK1.IMD"), imd::writeimd(flat, imd::floppylayout(flat.size())));
  images::sh(dir.dir,
             "mkdir cd && cp -p README.TXT cd && genisoimage -quiet -V CD -o CD.ISO cd && "
             "zip -q a.zip DISK1.IMD CD.ISO");
  SourceDisks out;
  ASSERT_EQ(read("a.zip", out), "");
  ASSERT_EQ(out.disks.size(), 2u);
  EXPECT_EQ(recordsof(out.disks[0].contents), imagerecords("DISK1.IMG"));
  EXPECT_EQ(out.disks[1].contents.label, "CD");
  EXPECT_EQ(recordsof(out.disks[1].contents),
            std::vector<std::string>{"\\README.TXT 6 1988-03-27 14:05:10"});
  EXPECT_TRUE(out.notes.empty());
}

TEST_F(ArchiveTest, OneCompressedImageIsOneDisk) {
  for (const std::string tool : {"gzip", "xz", "bzip2", "zstd -q"}) {
    SCOPED_TRACE(tool);
    // Leftovers of the previous round go first, or the glob would list two names. zstd leaves its
    // input in place where the others remove it, but `c.img.*` matches only the compressed file.
    images::sh(dir.dir, "rm -f c.img c.img.* && cp DISK2.IMG c.img && " + tool +
                            " c.img && ls c.img.* > name");
    std::string name = images::readbytes(dir.path("name"));
    // Drops the line feed that ls puts after the name.
    name.pop_back();
    SourceDisks out;
    ASSERT_EQ(read(name, out), "");
    ASSERT_EQ(out.disks.size(), 1u);
    // The name is the same for all four tools: that of the source without its compression suffix.
    EXPECT_EQ(out.disks[0].member, "c.img");
    EXPECT_EQ(out.disks[0].base, "c");
    EXPECT_EQ(recordsof(out.disks[0].contents), imagerecords("DISK2.IMG"));
  }
  images::sh(dir.dir, "gzip -k README.TXT");
  SourceDisks out;
  // A lone compressed file that is no image is refused with a reason; it does not become a folder
  // of one file.
  EXPECT_EQ(read("README.TXT.gz", out), "a compressed file that is not a disk image");
  EXPECT_TRUE(out.disks.empty());
}

TEST_F(ArchiveTest, AnArchiveOfPlainFilesIsOneDiskAsTheFolderReads) {
  // Über.txt, a name whose short name is in code page 437; BOOTSECT.BIN, a
  // copy of a boot sector but no disk image.
  images::sh(
      dir.dir,
      "mkdir -p src/GAMES/ARCADE src/Long\\ Folder\\ Name && cp -p README.TXT src && "
      "head -c 512 DISK1.IMG > src/BOOTSECT.BIN && touch -d '1989-01-01 UTC' src/BOOTSECT.BIN && "
      "cp -p T.ARC src/GAMES && cp -p B.DOC src/GAMES/ARCADE && "
      "cp -p A.TXT 'src/Long Folder Name/a rather long name.text' && "
      "cp -p A.TXT src/\xc3\x9c"
      "ber.txt && "
      "cd src && zip -q -r ../folder.zip . && tar czf ../folder.tar.gz .");
  DiskContents host(100, 100);
  // The unpacked tree read from the host is the reference for both archives.
  const std::vector<std::string> expected = folderrecords("src", host);
  for (const char* name : {"folder.zip", "folder.tar.gz"}) {
    SCOPED_TRACE(name);
    SourceDisks out;
    ASSERT_EQ(read(name, out), "");
    ASSERT_EQ(out.disks.size(), 1u);
    const SourceDisk& d = out.disks[0];
    // Both suffixes of "folder.tar.gz" are dropped. The member stays empty because the disk is the
    // archive as a whole.
    EXPECT_EQ(d.base, "folder");
    EXPECT_EQ(d.member, "");
    EXPECT_EQ(recordsof(d.contents), expected);
    // The sizes of BOOTSECT.BIN, README.TXT, T.ARC, B.DOC and the two copies of A.TXT, 10686 in
    // all. T.ARC counts once as a file; its members add nothing.
    EXPECT_EQ(d.contents.totalBytes, 512u + 6 + 5096 + 5000 + 36 + 36);
    EXPECT_EQ(d.contents.freeBytes, 0u);
    EXPECT_TRUE(out.notes.empty());
  }
}

TEST_F(ArchiveTest, MembersPastSixtyFourMegabytesAreLeftOutButPlainFilesListed) {
  images::sh(dir.dir,
             "cp DISK1.IMG BIG.IMG && truncate -s 65M BIG.IMG && zip -q -1 images.zip DISK1.IMG "
             "BIG.IMG && "
             "truncate -s 65M BIG.DAT && zip -q -1 files.zip README.TXT BIG.DAT && "
             "cp BIG.IMG huge.img && gzip -1 huge.img");
  SourceDisks images;
  ASSERT_EQ(read("images.zip", images), "");
  ASSERT_EQ(images.disks.size(), 1u);
  EXPECT_EQ(images.disks[0].member, "DISK1.IMG");
  // The oversized image is reported by name while its neighbour is still read, so one large member
  // does not cost the user the whole archive.
  EXPECT_EQ(images.errors,
            std::vector<std::string>{"BIG.IMG: larger than 64 MiB, not read; unpack it first"});

  SourceDisks files;
  ASSERT_EQ(read("files.zip", files), "");
  ASSERT_EQ(files.disks.size(), 1u);
  const std::vector<std::string> records = recordsof(files.disks[0].contents);
  ASSERT_EQ(records.size(), 2u);
  // 65 * 1024 * 1024 is 68157440. Only the first 17 characters are compared, since the file's time
  // is that of the test run. A plain file needs just its size for the listing, so the limit does
  // not drop it.
  EXPECT_EQ(records[0].substr(0, 17), "\\BIG.DAT 68157440");

  // A compressed stream says nothing of its size: it is read up to the limit.
  SourceDisks one;
  // The read itself succeeds with no disk; the reason stands in `errors`.
  ASSERT_EQ(read("huge.img.gz", one), "");
  EXPECT_TRUE(one.disks.empty());
  EXPECT_EQ(one.errors,
            std::vector<std::string>{"huge.img: larger than 64 MiB, not read; unpack it first"});
}

TEST_F(ArchiveTest, DamagedArchivesGiveNoDisk) {
  images::sh(dir.dir,
             "zip -q a.zip DISK1.IMG DISK2.IMG && tar czf a.tgz DISK1.IMG DISK2.IMG && "
             "7z a -bd -bso0 a.7z DISK1.IMG DISK2.IMG");
  const std::string zip = images::readbytes(dir.path("a.zip"));
  const std::string tgz = images::readbytes(dir.path("a.tgz"));
  const std::string sevenz = images::readbytes(dir.path("a.7z"));
  // The search meets the name in the member's local header, ahead of the central directory at the
  // end of the zip. 200 bytes on from there lies packed data, and the XOR is sure to change the
  // byte.
  std::string flipped = zip;
  // A byte of the second member's compressed data: its CRC no longer holds.
  flipped[zip.find("DISK2.IMG") + 200] ^= 0x55;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case table[] = {
      {"a zip cut in two", zip.substr(0, zip.size() / 2)},
      {"a zip whose data is damaged", flipped},
      {"a tar.gz cut short", tgz.substr(0, tgz.size() - 100)},
      {"a 7z cut short", sevenz.substr(0, sevenz.size() - 50)},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    MemoryImage bytes(t.bytes);
    std::unique_ptr<ArchiveReader> a = openarchive(bytes);
    // Opening succeeds on all four: the damage shows only when the members are read.
    ASSERT_TRUE(a);
    SourceDisks out;
    const std::string why = readarchive(*a, "a", DiskContents(100, 100), out);
    EXPECT_EQ(why.rfind("a damaged archive (", 0), 0u) << why;
    // The first image of the altered zip is intact, yet it must not be handed out either.
    EXPECT_TRUE(out.disks.empty());
  }
}

TEST_F(ArchiveTest, WhatIsNoArchiveIsNotOpenedAsOne) {
  images::sh(dir.dir, "cp DISK1.IMG plain && gzip -c README.TXT > r.gz");
  // The 22 bytes of a zip's end record with all its counts zero, which is a valid zip without
  // members.
  const std::string empty = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  // A raw disk image, plain text and a run of zero bytes, which is also how a tar ends, must give
  // no reader.
  for (const std::string& bytes : {images::readbytes(dir.path("DISK1.IMG")),
                                   std::string("just some text\n"), std::string(4096, '\0')}) {
    MemoryImage image(bytes);
    EXPECT_FALSE(openarchive(image)) << bytes.substr(0, 20);
  }
  MemoryImage zip(empty);
  std::unique_ptr<ArchiveReader> a = openarchive(zip);
  ASSERT_TRUE(a);
  SourceDisks out;
  EXPECT_EQ(readarchive(*a, "empty.zip", DiskContents(100, 100), out), "an empty archive");
}

TEST_F(ArchiveTest, MemberDataComesInPiecesWithoutLosingAByte) {
  images::makefile(dir.dir, "DATA.TXT", 100000, "1988-03-27 14:05:10");
  images::sh(dir.dir, "gzip -k DATA.TXT");
  MemoryImage bytes(images::readbytes(dir.path("DATA.TXT.gz")));
  std::unique_ptr<ArchiveReader> a = openarchive(bytes);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->single());
  ArchiveMember m;
  ASSERT_EQ(a->next(m), ArchiveStep::Member);
  std::string data;
  // Hitting the limit is no failure: the bytes so far stay in `data`, and the member can be read
  // on.
  EXPECT_EQ(a->readdata(data, 1000), MemberData::TooLarge);
  EXPECT_EQ(data.size(), 1000u);
  EXPECT_EQ(a->readdata(data, 1), MemberData::TooLarge);
  // The same string goes in each time, and 200000 is more than the 100000 bytes there are. The
  // comparison below shows that the two interrupted calls neither dropped nor repeated a byte.
  EXPECT_EQ(a->readdata(data, 200000), MemberData::Whole);
  EXPECT_EQ(data, images::readbytes(dir.path("DATA.TXT")));
  EXPECT_EQ(a->next(m), ArchiveStep::End);
}

}  // namespace
}  // namespace dlr
