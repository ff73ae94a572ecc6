// DLRFIND --extract: where each file goes, and its runs on the fake host.
#include "dlrfind/extract.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/catalogue/sources.h"
#include "common/disks/source.h"
#include "common/platform/memorystream.h"
#include "dlrfind/find.h"
#include "tests/support/diskimages.h"
#include "tests/support/findcatalogue.h"

namespace dlr {
namespace {

TEST(ExtractPlaceTest, DosNamesBecomeHostNamesThatStayInTheirFolder) {
  struct Case {
    std::string dos, host;
  } cases[] = {
      {"PRIME.COM", "PRIME.COM"},
      {"GAMES07    ", "GAMES07"},  // a volume name's padding
      {"WORK\n", "WORK"},          // a short volume name ended by a line feed
      {"\x8E"
       "BER",
       "\u00C4"
       "BER"},                       // code page 437 in UTF-8
      {"\x01\x1B", "\u263A\u2190"},  // controls as the PC showed them
      {"A/B", "A_B"},
      {"..", "_.."},
      {".", "_."},
      {"", "_"},
      {"   ", "_"},
      {"...", "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(hostname(c.dos), c.host) << c.dos;
}

TEST(ExtractPlaceTest, VolumeThenFoldersThenName) {
  LoadedCatalogue c(R"(
disk WORK
subdir \UTIL label=util
subdir \UTIL\SUB label=sub
subdir \..\..\ETC label=up
disk "G\x8EMES" label=second
file COMMAND.COM disk=WORK
file PAC.EXE dir=sub disk=WORK
file NOEXT dir=up disk=WORK
file TOOLS.ARC dir=util disk=second
)");
  struct Case {
    uint16_t file;
    std::vector<std::string> folders;
    std::string name;
  } cases[] = {
      {0, {"WORK"}, "COMMAND.COM"},
      {1, {"WORK", "UTIL", "SUB"}, "PAC.EXE"},
      {2, {"WORK", "_..", "_..", "ETC"}, "NOEXT"},
      {3, {"G\u00C4MES", "UTIL"}, "TOOLS.ARC"},
  };
  for (const Case& k : cases) {
    ExtractPlace p = extractplace(c.cat, k.file);
    EXPECT_EQ(p.folders, k.folders) << k.name;
    EXPECT_EQ(p.name, k.name);
  }
}

namespace fs = std::filesystem;

/// A floppy made by mtools, catalogued by a description of what it holds
/// and given its sources line as DLRSCAN would, and DLRFIND run on it.
class ExtractTest : public ::testing::Test {
 protected:
  ExtractTest() {
    host.env["DLRICNF"] = dir.path("DISKLORE.CNF");
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "SMALL.DAT", 600, "1987-05-06 07:08:10");
    images::sh(dir.dir,
               "mformat -C -f 360 -v WORK -i work.img :: && mcopy -m -i work.img README.TXT :: && "
               "mmd -i work.img ::SUB && mcopy -m -i work.img SMALL.DAT ::SUB");
    catalogue(600);
  }

  /// The catalogue of the floppy, SMALL.DAT recorded with `size` bytes,
  /// and its sources file.
  void catalogue(uint32_t size) {
    ASSERT_TRUE(writefixture(dir, "CAT.DIR",
                             "disk WORK total=362496 free=1024\nsubdir \\SUB\n"
                             "file README.TXT size=6\nfile SMALL.DAT dir=\\SUB size=" +
                                 std::to_string(size) + "\n"));
    Catalogue cat;
    readfixture(cat, host, images::readbytes(dir.path("CAT.DIR")), 10, "CAT.DIR", host.memory);
    DiskContents blank(10, 10);
    SourceDisks got;
    ASSERT_EQ(readsource(host.media(), dir.path("work.img"), blank, got), "");
    std::optional<DiskSource> line = sourceof(host.media(), dir.path("work.img"), got.disks.at(0));
    ASSERT_TRUE(line);
    line->identity = identityof(cat.disks[0]);
    MemoryStream text;
    ASSERT_TRUE(writesources({*line}, text));
    images::writebytes(dir.path("CAT.SRC"), text.data);
  }

  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", dir.path("CAT.DIR")});
    host.out = MemoryStream();
    host.err = MemoryStream();
    Finder finder(host);
    return runfind(finder, parsefindargs(args));
  }

  // Extraction writes real files through the real media and extract folder: the real disk.
  TempDir dir;
  FakeCommandHost host;
};

TEST_F(ExtractTest, NothingFoundExtractsNothingAndMakesNoFolder) {
  EXPECT_EQ(run({"--extract", dir.path("out"), "NONE.COM"}), NothingFoundStatus);
  EXPECT_FALSE(fs::exists(dir.path("out")));
  EXPECT_EQ(run({"--extract", dir.path("no/such/out"), "README.TXT"}), ErrorStatus);
  EXPECT_EQ(host.err.data, "dlrfind: " + dir.path("no/such/out") +
                               ": No such file or directory; nothing is extracted\n");
}

// A folder or a link planted in the way is never written through, and a
// full disk leaves no file.
TEST_F(ExtractTest, NothingIsWrittenThroughALinkOrLeftHalfWritten) {
  fs::create_directories(dir.path("out"));
  fs::create_directories(dir.path("elsewhere"));
  fs::create_symlink(dir.path("elsewhere"), dir.path("out/WORK"));
  EXPECT_EQ(run({"--extract", dir.path("out"), "README.TXT"}), ErrorStatus);
  EXPECT_EQ(host.err.data, "dlrfind: " + dir.path("out/WORK/README.TXT") + ": " +
                               dir.path("out/WORK") +
                               " is in the way, not a folder; not extracted\n");
  EXPECT_TRUE(fs::is_empty(dir.path("elsewhere")));

  fs::remove(dir.path("out/WORK"));
  host.disk.writelimit = 100;
  EXPECT_EQ(run({"--extract", dir.path("out"), "SMALL.DAT"}), ErrorStatus);
  EXPECT_EQ(host.err.data, "dlrfind: " + dir.path("out/WORK/SUB/SMALL.DAT") +
                               ": write error (full disk?); not extracted\n");
  EXPECT_TRUE(fs::is_empty(dir.path("out/WORK/SUB")));
}

// A file whose size on the disk is not the catalogue's is refused unless
// --force, which takes the disk's bytes.
TEST_F(ExtractTest, AFileOfAnotherSizeComesOutOnlyWithForce) {
  catalogue(500);
  EXPECT_EQ(run({"--extract", dir.path("out"), "SMALL.DAT"}), ErrorStatus);
  EXPECT_EQ(host.err.data,
            "dlrfind: " + dir.path("out/WORK/SUB/SMALL.DAT") +
                ": the disk gives 600 bytes, the catalogue 500; not extracted (--force extracts it "
                "all the same)\n");
  EXPECT_FALSE(fs::exists(dir.path("out/WORK/SUB/SMALL.DAT")));
  EXPECT_EQ(run({"--extract", dir.path("out"), "--force", "SMALL.DAT"}), FoundStatus)
      << host.err.data;
  EXPECT_EQ(images::readbytes(dir.path("out/WORK/SUB/SMALL.DAT")),
            images::readbytes(dir.path("SMALL.DAT")));
}

}  // namespace
}  // namespace dlr
