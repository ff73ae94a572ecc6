// The ARC reader on archives made by arc: members in archive order with
// their names, dates, times and original sizes, and damaged archives
// listed up to the damage.
#include "common/disks/arc.h"

#include <gtest/gtest.h>

#include "common/disks/arclayout.h"
#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"
#include "tools/diskimage.h"

namespace dlr {
namespace {

using images::fatdate;
using images::fattime;

// Needs the arc program and a shell on the machine, since SetUp has a real archive made of three
// files with known sizes and times. The tests then read that archive whole, cut or altered in
// memory.
class ArcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    images::makefile(dir.dir, "A.TXT", 36, "1987-05-06 07:08:09");
    images::makefile(dir.dir, "B.DOC", 5000, "1988-02-29 18:30:44");
    images::makefile(dir.dir, "C.COM", 1, "1980-01-01 00:00:00");
    // Crunched, squeezed or stored as arc finds best: the packed sizes
    // differ from the original ones.
    images::sh(dir.dir, "arc aw T.ARC A.TXT B.DOC C.COM >/dev/null");
    archive = images::readbytes(dir.path("T.ARC"));
  }

  // The room of 100 is above the member count of every archive read here, so no member is left out
  // for want of room.
  ArcListing read(const std::string& bytes, bool named = true, uint64_t room = 100) {
    MemoryImage file(bytes);
    return readarc(file, named, room);
  }

  /// Where member k's header starts.
  size_t headerat(size_t k) const {
    size_t at = 0;
    // Each step passes one full header and its packed data. With k = 3, the number of members, the
    // result is the position of the end mark. The walk fits only headers of the full size, not the
    // shorter type 1.
    for (size_t i = 0; i < k; ++i)
      at += archeader::Size +
            decodelong(reinterpret_cast<const uint8_t*>(&archive[at + archeader::Packed]));
    return at;
  }

  // arc writes its archives on the real disk.
  TempDir dir;
  std::string archive;
};

// The dot is added even when the extension is empty, so such a member appears as "ABCDEFGH.".
std::vector<std::string> namesof(const ArcListing& l) {
  std::vector<std::string> out;
  for (const ArcMember& m : l.members) out.push_back(m.name + "." + m.ext);
  return out;
}

TEST_F(ArcTest, MembersOfAnArchiveMadeByArc) {
  ArcListing l = read(archive);
  EXPECT_EQ(l.end, ArcEnd::Complete);
  ASSERT_EQ(l.members.size(), 3u);
  EXPECT_EQ(l.count, 3u);
  struct Want {
    const char* name;
    const char* ext;
    uint16_t date, time;
    uint32_t size;
  };
  // DOS times count seconds in twos, so the file made at 07:08:09 is expected at 07:08:08. The
  // sizes are those of the files, not the packed ones.
  const Want want[] = {{"A", "TXT", fatdate(1987, 5, 6), fattime(7, 8, 8), 36},
                       {"B", "DOC", fatdate(1988, 2, 29), fattime(18, 30, 44), 5000},
                       {"C", "COM", fatdate(1980, 1, 1), fattime(0, 0, 0), 1}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(want[k].name);
    EXPECT_EQ(l.members[k].name, want[k].name);
    EXPECT_EQ(l.members[k].ext, want[k].ext);
    EXPECT_EQ(l.members[k].date, want[k].date);
    EXPECT_EQ(l.members[k].time, want[k].time);
    EXPECT_EQ(l.members[k].size, want[k].size);
  }
  // Known by its header whatever its name.
  EXPECT_EQ(read(archive, false).members.size(), 3u);
}

// The byte given in a message is where the faulty entry's header starts, even when the fault lies
// in its data. Members before that entry stay listed.
TEST_F(ArcTest, DamagedArchivesListTheMembersBeforeTheDamage) {
  const size_t second = headerat(1), third = headerat(2), end = headerat(3);
  // Only the two-byte end mark may follow the last member; the cuts below rely on these positions.
  ASSERT_EQ(archive.size(), end + 2);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> members;
    std::string damage;
  };
  std::string badmark = archive;
  badmark[second] = 'x';
  std::string badtype = archive;
  // The type is the byte after the mark, and 40 lies above the types 20 to 30 that are passed
  // over.
  badtype[third + 1] = 40;
  std::string badname = archive;
  // Seven bytes replace the field's 13, so all that follows moves up by six. That does not matter
  // here: the name is checked before the packed size is used, and the control character ends the
  // reading.
  badname.replace(second + 2, 13, std::string("B\x01.DOC\0", 7));
  // Cutting 40 bytes into the second entry leaves its 29-byte header whole with 11 bytes of data,
  // so the packed size is at fault. Ten bytes of the third are enough for an end mark but not for
  // a header.
  const std::vector<Case> table = {
      {"cut inside the second member's data",
       archive.substr(0, second + 40),
       {"A.TXT"},
       "a member runs past the end of the file at byte " + std::to_string(second)},
      {"cut inside the third header",
       archive.substr(0, third + 10),
       {"A.TXT", "B.DOC"},
       "a header is cut short at byte " + std::to_string(third)},
      {"no end mark",
       archive.substr(0, end),
       {"A.TXT", "B.DOC", "C.COM"},
       "the archive ends without its end mark"},
      {"no header mark", badmark, {"A.TXT"}, "no header mark at byte " + std::to_string(second)},
      {"unknown header type",
       badtype,
       {"A.TXT", "B.DOC"},
       "unknown header type 40 at byte " + std::to_string(third)},
      {"a name with a control character",
       badname,
       {"A.TXT"},
       "a damaged header at byte " + std::to_string(second)},
      {"not an archive at all", "plain text\n", {}, "no header mark at byte 0"},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    ArcListing l = read(t.bytes);
    EXPECT_EQ(l.end, ArcEnd::Damaged);
    EXPECT_EQ(namesof(l), t.members);
    EXPECT_EQ(l.damage, t.damage);
  }
}

// The four inputs fail at the first entry in different ways: no mark, an end mark only, a cut
// header, and data one byte short. Without the ARC name each means no archive rather than a
// damaged one.
TEST_F(ArcTest, FilesOfOtherNamesAreArchivesOnlyByAWholeFirstHeader) {
  for (const std::string& bytes : {std::string("plain text\n"), std::string("\x1a\x00", 2),
                                   archive.substr(0, 20), archive.substr(0, headerat(1) - 1)}) {
    EXPECT_EQ(read(bytes, false).end, ArcEnd::NotArchive);
  }
  // An empty archive of its own name is complete.
  ArcListing empty = read(std::string("\x1a\x00", 2));
  EXPECT_EQ(empty.end, ArcEnd::Complete);
  EXPECT_TRUE(empty.members.empty());
}

/// One entry of an archive: its header (with the name field's 13 bytes as
/// given, zero-filled) and its data. Type 1 has the 25-byte header of the
/// first ARC programs, without the original size.
std::string entry(uint8_t type, std::string_view name, std::string_view data, uint16_t date = 0) {
  return arcentry({std::string(name), date, fattime(9, 30, 0), std::string(data), type});
}
// The length is given because the second byte is zero, where a plain literal would end.
const std::string EndMark("\x1a\x00", 2);

// A type 1 header has no original size, so the size is the packed one: the 5 bytes of HELLO.
TEST_F(ArcTest, OldStoredMembersTakeTheirPackedSize) {
  ArcListing l = read(entry(1, "OLD.BAS", "HELLO", fatdate(1985, 7, 4)) + EndMark);
  ASSERT_EQ(l.end, ArcEnd::Complete);
  ASSERT_EQ(l.members.size(), 1u);
  EXPECT_EQ(l.members[0].name, "OLD");
  EXPECT_EQ(l.members[0].ext, "BAS");
  EXPECT_EQ(l.members[0].size, 5u);
  EXPECT_EQ(l.members[0].date, fatdate(1985, 7, 4));
}

// The path goes first, then the name ends at the first dot and the extension at the next one, so
// "A.B.C" is A.B. A name left empty becomes "_", as for ".HIDDEN" and "DIR\".
TEST_F(ArcTest, MemberNamesAreSplitAsDosSplitsThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"README.TXT", "README.TXT"},
      {"ABCDEFGHIJKLM", "ABCDEFGH."},  // all 13 bytes, no zero
      {"LONGNAMES.TEXT", "LONGNAME.TEX"},
      {"A.B.C", "A.B"},
      {".HIDDEN", "_.HID"},
      {"DIR\\F.TXT", "F.TXT"},
      {"A\\B\\C.D", "C.D"},
      {"DIR\\", "_."},
  };
  std::string bytes;
  // The field holds 13 bytes, so "LONGNAMES.TEXT" loses its last T here already; it is ".HIDDEN"
  // that tests the limit of three on the extension.
  for (const auto& [field, name] : cases) bytes += entry(2, field.substr(0, 13), "x");
  ArcListing l = read(bytes + EndMark);
  ASSERT_EQ(l.end, ArcEnd::Complete);
  std::vector<std::string> want;
  for (const auto& [field, name] : cases) want.push_back(name);
  EXPECT_EQ(namesof(l), want);
}

// The entries passed over stand before, between and after members, and one has no data, so their
// sizes must be stepped over correctly for both members to be found. They count in passed, not in
// count.
TEST_F(ArcTest, EntriesOfLaterArchiversArePassedOverWithANote) {
  const std::string bytes = entry(20, "COMMENT", "an archive note") + entry(2, "A.TXT", "a") +
                            entry(22, "FOLDER", "inner entries") + entry(30, "LABEL", "") +
                            entry(2, "B.TXT", "b") + EndMark;
  ArcListing l = read(bytes);
  ASSERT_EQ(l.end, ArcEnd::Complete);
  EXPECT_EQ(namesof(l), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(l.count, 2u);
  EXPECT_EQ(l.passed, 3u);
  DiskContents disk(10, 10);
  uint32_t arc = disk.addfile("T", "ARC", 0, 0, static_cast<uint32_t>(bytes.size()), 0);
  MemoryImage file(bytes);
  EXPECT_EQ(addmembers(disk, file, "\\T.ARC", "ARC", arc), "");
  EXPECT_EQ(disk.numMembers, 2u);
  EXPECT_EQ(disk.notes, std::vector<std::string>{
                            "archive \\T.ARC: 3 entries that are no members (a note, folder or "
                            "label of a later archiver, types 20 to 30) passed over"});
}

// The disk has room for three files: the archive itself and the two members before the cut fill
// it.
TEST_F(ArcTest, MembersAreAddedAfterTheirArcFileAndDamageIsNoted) {
  DiskContents disk(10, 3);
  uint32_t arc = disk.addfile("T", "ARC", 0, 0, static_cast<uint32_t>(archive.size()), 0);
  // The cut falls exactly where the third header would start, so the damage is a missing end mark
  // and not a cut header.
  MemoryImage cut(archive.substr(0, headerat(2)));
  EXPECT_EQ(addmembers(disk, cut, "\\T.ARC", "ARC", arc), "");
  ASSERT_EQ(disk.files.size(), 3u);
  EXPECT_TRUE(disk.files[1].block.isArcMember());
  EXPECT_EQ(disk.files[1].block.parent(), arc);
  EXPECT_EQ(disk.numMembers, 2u);
  EXPECT_EQ(disk.notes, std::vector<std::string>{
                            "damaged archive \\T.ARC: the archive ends without its end mark; "
                            "the 2 members before the damage are listed"});
  // Past the room members are counted only.
  MemoryImage whole(archive);
  // No room is left, so the three members only raise the counts: numFiles from 3 to 6 and
  // numMembers from 2 to 5, while files stays at 3. The empty result says that the disk can still
  // be read on.
  EXPECT_EQ(addmembers(disk, whole, "\\U.ARC", "ARC", arc), "");
  EXPECT_EQ(disk.files.size(), 3u);
  EXPECT_EQ(disk.numFiles, 6u);
  EXPECT_EQ(disk.numMembers, 5u);
}

}  // namespace
}  // namespace dlr
