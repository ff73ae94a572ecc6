// The ISO 9660 reader on images made by genisoimage from a folder the test
// writes, checked against what isoinfo lists of them; damaged and looping
// directory trees refused.
#include "common/disks/iso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "common/disks/image.h"
#include "common/disks/shortnames.h"
#include "common/util/coding.h"
#include "tests/support/diskimages.h"
#include "tests/support/diskrecords.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

using images::q;

class IsoTest : public ::testing::Test {
 protected:
  IsoTest() {
    // Fixes the zone in which the files get their dates, so the expected times do not depend on
    // the machine.
    setenv("TZ", "UTC0", 1);
    tzset();
    images::sh(dir.dir, "mkdir -p src/GAMES/ARCADE src/EMPTY");
    images::makefile(dir.path("src"), "README.TXT", 6, "1988-03-27 14:05:10");
    // Too long for a DOS name, so the catalogue must shorten it; genisoimage's -l lets it keep up
    // to 31 characters on the disc.
    images::makefile(dir.path("src"), "LongFileName.document", 3000, "1990-01-02 03:04:06");
    images::makefile(dir.path("src/GAMES/ARCADE"), "PAC.EXE", 61234, "1987-12-01 23:59:58");
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    images::sh(dir.dir,
               "arc asw src/GAMES/T.ARC A.TXT B.DOC >/dev/null && "
               "touch -d '1988-04-01 10:00:00 UTC' src/GAMES/T.ARC");
    // Recorded in the local time of New York, five hours behind.
    images::sh(dir.dir, "TZ=EST5 genisoimage -quiet -l -V 'SHAREWARE CD 1994' -o x.iso src");
    // Tests patch this copy in memory; the file on disk stays as genisoimage made it, for isoinfo
    // to list.
    iso = images::readbytes(dir.path("x.iso"));
  }

  /// Where the directory record `name` is in the directory at `extent`.
  size_t recordof(uint32_t extent, const std::string& name) {
    // Each record begins with its own length, which leads to the next one. A zero ends the search,
    // so only the directory's first sector is looked at.
    for (size_t at = size_t{extent} * 2048; iso[at] != 0; at += static_cast<uint8_t>(iso[at]))
      if (iso.compare(at + 33, static_cast<uint8_t>(iso[at + 32]), name) == 0) return at;
    ADD_FAILURE() << "no record " << name;
    return 0;
  }
  uint32_t extentof(size_t record) {
    return decodelong(reinterpret_cast<const uint8_t*>(iso.data()) + record + 2);
  }
  // The root's record is embedded in the primary descriptor, 156 bytes into sector 16.
  uint32_t rootextent() { return extentof(16 * 2048 + 156); }
  /// The record points at another extent (both byte orders).
  void pointat(size_t record, uint32_t extent) {
    // 0x01020304 becomes 04 03 02 01 at offset 2 and 01 02 03 04 at offset 6.
    for (int i = 0; i < 4; ++i) {
      iso[record + 2 + i] = static_cast<char>(extent >> (8 * i));
      iso[record + 9 - i] = static_cast<char>(extent >> (8 * i));
    }
  }

  std::string read(DiskContents& c) {
    MemoryImage image(iso);
    return readiso(image, c);
  }

  // genisoimage writes its images on the real disk.
  TempDir dir;
  std::string iso;
};

// What isoinfo lists: "\PATH\NAME size YYYY-MM-DD" for every file, names
// without their version and in their short form.
std::vector<std::string> isoinfolisting(const std::string& dir) {
  std::istringstream in(images::sh(dir, "isoinfo -l -i x.iso"));
  const std::map<std::string, int> months = {{"Jan", 1}, {"Feb", 2},  {"Mar", 3},  {"Apr", 4},
                                             {"May", 5}, {"Jun", 6},  {"Jul", 7},  {"Aug", 8},
                                             {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
  std::vector<std::string> out;
  std::string line, path;
  while (std::getline(in, line)) {
    if (line.rfind("Directory listing of ", 0) == 0) {
      // 21 is the length of the phrase tested above, its closing blank included.
      path = line.substr(21);
      // The root is listed as "/", which leaves an empty path, so its files come out as "\NAME".
      path.pop_back();  // its closing '/'
      for (char& ch : path) ch = ch == '/' ? '\\' : ch;
      continue;
    }
    // Files have permissions beginning with '-'; lines of folders begin with 'd' and are passed
    // over.
    if (line.empty() || line[0] != '-') continue;
    std::istringstream f(line);
    std::string perms, month, name, bracket;
    unsigned long a, b, c, size;
    int day, year;
    f >> perms >> a >> b >> c >> size >> month >> day >> year;
    std::getline(f, name);
    // The name follows the bracketed extent and two blanks, hence 3 from the ']'.
    name = name.substr(name.find(']') + 3);
    name = name.substr(0, name.find(';'));
    char when[16];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d", year, months.at(month), day);
    out.push_back(path + "\\" + whole(shortnames({name})[0]) + " " + std::to_string(size) + " " +
                  when);
  }
  return out;
}

TEST_F(IsoTest, TheVolumeReadsAsIsoinfoListsIt) {
  MemoryImage image(iso);
  EXPECT_TRUE(isisoimage(image));
  EXPECT_EQ(imagekind(image), ImageKind::Iso9660);
  DiskContents c(50, 50);
  ASSERT_EQ(readimage(image, ImageKind::Iso9660, c), "");
  // A DOS label holds 11 characters, so "SHAREWARE CD 1994" is cut.
  EXPECT_EQ(c.label, "SHAREWARE C");
  EXPECT_EQ(c.totalBytes, iso.size());
  // A disc has no room left to write to.
  EXPECT_EQ(c.freeBytes, 0u);
  EXPECT_FALSE(c.bootable);
  EXPECT_TRUE(c.notes.empty());
  const std::vector<std::string> records = recordsof(c);
  // Dates in the image are five hours behind those given to the files: 03:04:06 on 2 January
  // becomes 22:04:06 the day before. Members of T.ARC keep the time the archive recorded, in DOS
  // steps of two seconds, so 07:08:09 reads as 07:08:08.
  EXPECT_EQ(records, (std::vector<std::string>{
                         "<DIR> \\EMPTY",
                         "<DIR> \\GAMES",
                         "<DIR> \\GAMES\\ARCADE",
                         "\\LONGFI~1.DOC 3000 1990-01-01 22:04:06",
                         "\\README.TXT 6 1988-03-27 09:05:10",
                         "\\GAMES\\T.ARC 5096 1988-04-01 05:00:00",
                         "\\GAMES\\T.ARC|A.TXT 36 1987-05-06 07:08:08",
                         "\\GAMES\\T.ARC|B.DOC 5000 1988-02-29 18:30:44",
                         "\\GAMES\\ARCADE\\PAC.EXE 61234 1987-12-01 18:59:58",
                     }));
  // Every file isoinfo lists, with its size and date.
  std::vector<std::string> files;
  // Folders and archive members are left out, as isoinfo lists neither here. Dropping the last 9
  // characters removes the blank and the time, leaving the date.
  for (const std::string& r : records)
    if (r[0] == '\\' && r.find('|') == std::string::npos)
      files.push_back(r.substr(0, r.size() - 9));
  std::vector<std::string> listed = isoinfolisting(dir.dir);
  // The two walk the disc in different orders, so both lists are sorted before they are compared.
  std::sort(files.begin(), files.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(files, listed);
}

TEST_F(IsoTest, LoopingAndDamagedDirectoryTreesAreRefused) {
  const std::string good = iso;
  const uint32_t root = rootextent();
  // Found while the image is still intact; the damage below works on these offsets.
  const size_t games = recordof(root, "GAMES"), empty = recordof(root, "EMPTY");
  const size_t arcade = recordof(extentof(games), "ARCADE");
  struct Case {
    const char* what;
    // A std::function, since the lambdas capture the test's variables, which a plain function
    // pointer cannot.
    std::function<void()> damage;
    const char* reason;
  };
  // EMPTY precedes GAMES in the root, so when both have one extent it is GAMES that is refused.
  // The byte at 129 is the high half of the block size, so 0x10 turns 2048 into 4096.
  const Case table[] = {
      {"a folder is the root", [&] { pointat(games, root); },
       "the directory GAMES contains itself"},
      {"a folder is its parent", [&] { pointat(arcade, extentof(games)); },
       "the directory GAMES/ARCADE contains itself"},
      {"two folders share a directory", [&] { pointat(empty, extentof(games)); },
       "the directories GAMES and EMPTY share their sectors"},
      {"a record too short", [&] { iso[games] = 20; },
       "damaged directory record in the root at byte"},
      {"a directory past the end", [&] { pointat(games, 100000); },
       "the directory GAMES lies past the end of the image"},
      {"blocks of 4096 bytes", [&] { iso[16 * 2048 + 129] = 0x10; },
       "damaged volume descriptor (logical blocks"},
      {"no primary descriptor",
       [&] {
         // Type 2 is neither the primary descriptor nor the terminator, so the search passes over
         // both sectors and finds nothing.
         iso[16 * 2048] = 2;
         iso[17 * 2048] = 2;
       },
       "not an ISO 9660 image (no primary volume descriptor)"},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    // Restores the image, so the damage of one row does not reach the next.
    iso = good;
    t.damage();
    DiskContents c(50, 50);
    const std::string why = read(c);
    EXPECT_EQ(why.rfind(t.reason, 0), 0u) << why;
  }
}

TEST_F(IsoTest, ACutShortImageIsRefused) {
  // Half of the image still contains the descriptor in sector 16, so it is the comparison with the
  // volume's recorded size that refuses it.
  const size_t whole = iso.size();
  iso.resize(whole / 2);
  DiskContents c(50, 50);
  EXPECT_EQ(read(c), "the image is cut short: " + std::to_string(iso.size()) + " of the " +
                         std::to_string(whole) + " bytes of its volume are there");
}

}  // namespace
}  // namespace dlr
