#include "dlrlist/vollist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/select/testcatalogue.h"

namespace dlr {
namespace {

// Six disks. WORK's comment and category fit a wide line; GAMES has two
// disk comment entries (the last counts) and a subdirectory comment that is
// not the disk's; UTILS has only a long category; BACKUP_1988 has month 13
// in its date and no comment entry; EMPTY has a comment entry without
// texts; ARCHIVE's comment and category are both too long for one line.
// WORK and UTILS share their free space and their date.
constexpr const char* Fixture = R"(
disk WORK free=1024 total=362496 date=03/27/88
diskcomment "Letters and reports" category=Business
file LETTER.DOC size=2048
disk GAMES free=20480 total=1213952 date=11/05/87 boot=Y
subdir \ARCADE label=arcade
diskcomment "Old comment"
file PAC.EXE dir=arcade size=40000
dircomment arcade "Not a disk comment"
diskcomment "Arcade and adventure games from the club library, volume two of three" category=Games
disk UTILS free=1024 total=362496 date=03/27/88
diskcomment category="Utilities, compression, file management and disk repair tools"
file PKARC.COM
disk BACKUP_1988 free=0 total=730112 date=0x11A1
file A.BAK size=730112
disk EMPTY free=362496 total=362496 date=01/01/80 files=0
diskcomment
disk ARCHIVE free=512 total=1457664 date=07/04/88
diskcomment "Correspondence with the users group, the newsletter editors and the software library, 1986 to 1988." category="Archived correspondence 1"
file MAIL.TXT
)";

// The golden files beside this test.
std::string testdata(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/testdata/" + name;
}

class VolListTest : public CatalogueTest {
 protected:
  void SetUp() override {
    load(Fixture);
    host.env["DLR_DRIVE_X"] = dir.dir;
  }

  // Runs the volume list on the keys; every key must be read.
  void run(const std::string& script, int quick = 0) {
    keys(script);
    host.screen.bytes.clear();
    vollist(con, cfg, cat, sink, true, start, option, quick);
    EXPECT_TRUE(allkeysread()) << script << "\n" << shown();
  }
  // The report written to X:OUT.TXT.
  std::string report() const { return dir.read("OUT.TXT").value_or("<no file>"); }
  std::string golden(const std::string& name) {
    std::unique_ptr<Stream> in = host.disk.real->open(testdata(name), OpenMode::ReadBinary);
    if (!in) {
      ADD_FAILURE() << "no golden file " << name;
      return {};
    }
    std::string bytes;
    for (int c; (c = in->getbyte()) >= 0;) bytes.push_back(static_cast<char>(c));
    return bytes;
  }
  void style(int dateStyle) {
    cfg.dateStyle = static_cast<int16_t>(dateStyle);
    setdateorder(cfg);
  }
  // The volume names in the order they appear in the text.
  std::vector<std::string> order(const std::string& text) const {
    std::vector<std::pair<size_t, std::string>> found;
    for (const char* name : {"WORK", "GAMES", "UTILS", "BACKUP_1988", "EMPTY", "ARCHIVE"}) {
      size_t at = text.find(std::string(name) + std::string(11 - std::string(name).size(), ' '));
      if (at != std::string::npos) found.push_back({at, name});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.second);
    return names;
  }

  OutputSink sink;
  uint16_t option = 0;
  DateTime start{1988, 3, 27, 9, 5, 0, 0, 0};
};

// The golden files were written by this implementation once and then read
// line by line against the layout rules: the 72-column disk line with its
// field widths (11, 11, 13, 9, 9, then the date and the bootable mark), the
// heading "        TEST.DIR Volume Listing 9:05  March 27, 1988          page
// N" and the column header two blanks in, the left margin before every
// line, the comment two blanks after the disk line when margin + 74 +
// length + 2 fits the width, else on the next line margin + 5 in, the
// category in parentheses after it or margin + 4 in on a line of its own,
// the page break before the disk whose lines would pass the page length
// (form feed, heading, page number + 1), "\f\r" at the end, and CR LF line
// ends throughout.
TEST_F(VolListTest, DiskFileWithHeadersMarginAndComments) {
  cfg.printerWidth = 132;
  cfg.leftMargin = 3;
  cfg.linesPerPage = 8;
  run("0YDX:OUT.TXT\rYY");
  EXPECT_EQ(report(), golden("vollist_headers.txt"));
  EXPECT_EQ(con.report, &host.standardoutput());
}

TEST_F(VolListTest, DiskFileWithoutHeadersHasNoPages) {
  cfg.linesPerPage = 3;
  run("UNDX:OUT.TXT\rN");
  EXPECT_FALSE(shows("left margin")) << shown();
  EXPECT_EQ(report(), golden("vollist_noheaders.txt"));
}

TEST_F(VolListTest, EveryDateStyle) {
  for (int s : {1, 2, 3}) {
    style(s);
    run("1YDX:OUT.TXT\rY");
    EXPECT_EQ(report(), golden("vollist_style" + std::to_string(s) + ".txt")) << s;
    host.files().remove("X:OUT.TXT");
  }
}

TEST_F(VolListTest, ExportFiles) {
  style(3);  // the export line keeps the numeric date
  cfg.leftMargin = 5;
  run("2YE,X:OUT.TXT\r");
  EXPECT_FALSE(shows("headers")) << shown();
  EXPECT_EQ(report(), golden("vollist_export.txt"));
  host.files().remove("X:OUT.TXT");
  run("2NE\tX:OUT.TXT\r");
  EXPECT_EQ(report(), golden("vollist_export_plain.txt"));
}

}  // namespace
}  // namespace dlr
