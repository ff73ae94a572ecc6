// The floppy image writer checked by the independent tools: fsck.fat finds
// the file system sound, mdir lists what the description says, and arc
// tests the archives' members.
#include "tools/diskimage.h"

#include <gtest/gtest.h>

#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

// Runs one sample description and a table of wrong ones through the image writer. The sample
// becomes a real 720 KB image file, which outside tools then check, list and copy from, so the
// writer is never judged by its own reading. The raw string keeps the backslashes of the paths as
// typed.
constexpr std::string_view Description = R"(
image 720 label=SAMPLE
dir \GAMES date=03/27/88 time=12:00:00
dir \GAMES\ARCADE
file \README.TXT size=1234 date=03/27/88 time=14:05:10
file \IO.SYS size=100 hidden system
file \EMPTY.DAT
arc \GAMES\PAC.ARC date=04/01/88
member PAC.EXE size=20000 date=12/01/87 time=23:59:58
member PAC.DOC text="Eat the dots"
file \GAMES\ARCADE\ROCKS.EXE size=3000
)";

TEST(DiskImage, ToolsFindWhatTheDescriptionSays) {
  // The image is written as a real file for mtools to read.
  TempDir dir;
  std::string error;
  ASSERT_TRUE(writediskimage(dir.path("x.img"), Description, &error)) << error;
  // 720 KB is 720 * 1024 = 737280 bytes; the image has its full size however little the files
  // fill.
  EXPECT_EQ(images::readbytes(dir.path("x.img")).size(), 737280u);
  images::sh(dir.dir, "fsck.fat -n x.img");
  std::string root = images::sh(dir.dir, "mdir -a -i x.img ::");
  // IO.SYS has no date in the description, so it must show the default 01/01/88 at midnight. It is
  // hidden, which is why mdir needs -a.
  for (const char* line :
       {"Volume in drive : is SAMPLE", "GAMES        <DIR>     1988-03-27  12:00",
        "README   TXT      1234 1988-03-27  14:05", "IO       SYS       100 1988-01-01   0:00",
        "EMPTY    DAT         0"})
    EXPECT_NE(root.find(line), std::string::npos) << line << " not in\n" << root;
  EXPECT_NE(images::sh(dir.dir, "mattrib -i x.img ::IO.SYS").find("  SH  "), std::string::npos);
  images::sh(dir.dir, "mcopy -i x.img ::GAMES/PAC.ARC ::GAMES/ARCADE/ROCKS.EXE .");
  EXPECT_EQ(images::readbytes(dir.path("ROCKS.EXE")), fillerbytes(3000));
  std::string listing = images::sh(dir.dir, "arc t PAC.ARC && arc v PAC.ARC");
  // The 12 is the length of "Eat the dots", counted from text=; the 20000 comes from size=.
  for (const char* line :
       {"PAC.EXE          20000", "PAC.DOC             12", "No errors detected"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << " not in\n" << listing;
}

TEST(DiskImage, WrongDescriptionsAreTold) {
  // Messages about a statement carry its line number; running out of room concerns the whole image
  // and has none.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"image 1000\n", "line 1: no floppy of 1000 KB"},
      {"file \\a.txt\n", "line 1: not a DOS name: a.txt"},
      {"file \\NOWHERE\\A.TXT\n", "line 1: no folder NOWHERE named before"},
      {"member A.TXT\n", "line 1: a member needs its name and an arc before it"},
      {"image 160\nfile \\BIG.DAT size=200000\n", "the files do not fit on the disk"},
      {"disk WORK\n", "line 1: unknown statement disk"},
  };
  for (const auto& [text, message] : table) {
    std::string error;
    EXPECT_EQ(builddiskimage(text, &error), "");
    EXPECT_EQ(error, message) << text;
  }
}

}  // namespace
}  // namespace dlr
