/*
 * Pins the tab-separated text format that records where each disk's contents were read from, and
 * the rules that tie those records back to disks. The tests start from one sample record and climb
 * from a single line, through escaping and damage reports, to whole files, matching and file
 * naming. Expected texts are spelled out byte by byte, so a change to the format shows here even
 * when writer and parser still agree with each other. Functions that can fail hand back a reason
 * as text, and the tests compare its exact wording.
 */
#include "common/catalogue/sources.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"
#include "tests/support/limitedstream.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

// Lower case on purpose: the parser turns digests to lower case, and the upper case test compares
// with this one.
const std::string Digest(64, 'a');

// The member is left unset and comes out as an empty field. The date is packed as year since 1980,
// month and day in 7, 4 and 5 bits: 0x5D99 holds 46, 12 and 25, hence 2026-12-25 in the expected
// line.
DiskSource sample() {
  DiskSource s;
  s.disk = 3;
  s.identity = {"GAMES07    ", 0x5D99, 1457664, 12800, 42};
  s.kind = SourceKind::Image;
  s.path = "/home/me/disks/GAMES07.IMG";
  s.partition = 0;
  s.size = 1474560;
  s.modified = SourceTime{1766657472, 123456789};
  s.digest = Digest;
  return s;
}

// EXPECT rather than ASSERT, so that one run reports every field that differs.
void expectsame(const DiskSource& a, const DiskSource& b) {
  EXPECT_EQ(a.disk, b.disk);
  EXPECT_EQ(a.identity, b.identity);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.member, b.member);
  EXPECT_EQ(a.partition, b.partition);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.modified, b.modified);
  EXPECT_EQ(a.digest, b.digest);
}

TEST(SourcesTest, LineAsDocumented) {
  DiskSource s = sample();
  s.member = "DISK 1.IMG";
  s.partition = 2;
  EXPECT_EQ(sourceline(s),
            "3\tGAMES07    "
            "\t2026-12-25\t1457664\t12800\t42\timage\t/home/me/disks/GAMES07.IMG\tDISK 1.IMG\t2\t"
            "1474560\t1766657472.123456789\t" +
                Digest);
  DiskSource folder = sample();
  // A folder has neither size nor modification time here; both are written as "-", while partition
  // 0 stays a plain 0.
  folder.kind = SourceKind::Folder;
  folder.size.reset();
  folder.modified = std::nullopt;
  folder.identity.dateIndexed = 0;  // no calendar date: its fields as they are
  EXPECT_EQ(sourceline(folder),
            "3\tGAMES07    "
            "\t1980-00-00\t1457664\t12800\t42\tfolder\t/home/me/disks/GAMES07.IMG\t\t0\t-\t-\t" +
                Digest);
}

// Every byte of a path, a member and a volume name comes back: tabs, line
// ends, backslashes, controls, bytes that are no UTF-8, and UTF-8 kept as
// it is.
TEST(SourcesTest, EveryByteRoundTrips) {
  std::string all;
  // The counter is an int because a byte could not reach 256 to end the loop. Zero is left out
  // here and tested in the member instead.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  DiskSource s = sample();
  s.path = "/x/" + all + "/\xC3\xA9t\xC3\xA9\t\n\r\\";
  // The length is given because the constructor from a bare literal would stop at the NUL.
  s.member = std::string("a\0b", 3) + "\xFF\xC3";  // a NUL, a stray byte, a cut sequence
  // Five bytes, but more than 11 characters once escaped: the limit on volume names has to count
  // the unescaped bytes for this to parse.
  s.identity.volume = "\x8E\n\t\\\xE9";
  // Negative seconds, and a fraction that must be padded to nine digits: the parser refuses
  // shorter ones.
  s.modified = SourceTime{-86400, 5};
  const std::string line = sourceline(s);
  // A raw LF inside a field would split the record in two when the file is read.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("/\xC3\xA9t\xC3\xA9\\t\\n\\r\\\\"), std::string::npos) << line;
  // The escape takes exactly two hex digits, so the 'b' after the NUL's \x00 remains text although
  // it is a hex digit itself.
  EXPECT_NE(line.find("\\x00b\\xff\\xc3"), std::string::npos) << line;
  std::string why;
  std::optional<DiskSource> back = parsesourceline(line, &why);
  ASSERT_TRUE(back) << why;
  expectsame(*back, s);

  EXPECT_EQ(escapefield("a\\b"), "a\\\\b");
  EXPECT_EQ(unescapefield("\\x4A\\x4b"), "JK");
  // In turn: nothing after the backslash, an unknown letter, one hex digit instead of two, and a
  // digit that is not hex.
  for (const char* broken : {"\\", "a\\q", "\\x4", "\\xg0"})
    EXPECT_FALSE(unescapefield(broken)) << broken;
}

TEST(SourcesTest, DamagedLinesAreTold) {
  const std::string good = sourceline(sample());
  // Returns the good line with field k, counted from 0, replaced by the raw value. For k = 1 the
  // start is just after the first tab and the end is the second tab; for k = 12 no tab follows and
  // nothing is appended. k must not exceed 12: find would return npos, and npos + 1 wraps to 0, so
  // 13 would replace the first field.
  auto field = [&](int k, const std::string& value) {
    size_t start = 0;
    for (int i = 0; i < k; ++i) start = good.find('\t', start) + 1;
    size_t end = good.find('\t', start);
    return good.substr(0, start) + value + (end == std::string::npos ? "" : good.substr(end));
  };
  // Apart from the first, each case spoils one field of a good line, so the reason can only come
  // from that field. Several sit just past a limit: 65536 for 16 bits, 4294967296 for 32 bits, 12
  // characters for a name of 11, 63 digits for a digest of 64.
  struct Case {
    std::string line;
    std::string why;
  } cases[] = {
      {"3\tGAMES07", "2 fields where 13 are needed"},
      {field(0, "x"), "no disk number"},
      {field(0, "65536"), "no disk number"},
      {field(0, "+3"), "no disk number"},
      {field(1, ""), "no volume name of 1 to 11 characters"},
      {field(1, "TWELVE CHARS"), "no volume name of 1 to 11 characters"},
      {field(1, "BAD\\q"), "a broken escape"},
      {field(2, "2026-13-0"), "no date indexed"},
      {field(2, "1979-01-01"), "no date indexed"},
      {field(3, "4294967296"), "no total and free bytes and file count"},
      {field(5, "-1"), "no total and free bytes and file count"},
      {field(6, "tape"), "an unknown kind of source"},
      {field(7, "relative/path"), "no absolute path"},
      {field(9, ""), "no partition number"},
      {field(10, "1.5"), "no size"},
      {field(11, "1766657472"), "no modification time"},
      {field(11, "1766657472.1234"), "no modification time"},
      {field(11, "1766657472.-23456789"), "no modification time"},
      {field(12, std::string(63, 'a')), "no SHA-256 digest"},
      {field(12, std::string(63, 'a') + "g"), "no SHA-256 digest"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a reason left by the one before cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(parsesourceline(c.line, &why)) << c.line;
    EXPECT_EQ(why, c.why) << c.line;
  }
  // A later version's fields after the thirteenth are no damage; an upper
  // case digest is read as lower case.
  std::string why;
  std::optional<DiskSource> more =
      parsesourceline(field(12, std::string(64, 'A')) + "\tlater\tfields", &why);
  ASSERT_TRUE(more) << why;
  EXPECT_EQ(more->digest, Digest);
}

TEST(SourcesTest, FileReadAndWritten) {
  DiskSource a = sample(), b = sample();
  b.disk = 4;
  // The tab must be escaped on the way out, or the line would have 14 fields.
  b.path = "/other\tone";
  MemoryStream out;
  ASSERT_TRUE(writesources({a, b}, out));
  EXPECT_EQ(out.data, "DISKLORE sources 1\n" + sourceline(a) + "\n" + sourceline(b) + "\n");

  SourcesFile f;
  MemoryStream in(out.data);
  // An empty string means success; anything else is the reason the whole file was refused.
  ASSERT_EQ(readsources(in, f), "");
  ASSERT_EQ(f.lines.size(), 2u);
  expectsame(f.lines[1], b);
  EXPECT_TRUE(f.damaged.empty());

  // CR LF line ends, empty lines, a damaged line and a last line without
  // its LF.
  MemoryStream mixed("DISKLORE sources 1\r\n" + sourceline(a) + "\r\n\nnonsense\n" + sourceline(b));
  // The same f is read into again: the counts below hold only if each read replaces the earlier
  // lines and damage.
  ASSERT_EQ(readsources(mixed, f), "");
  ASSERT_EQ(f.lines.size(), 2u);
  expectsame(f.lines[0], a);
  expectsame(f.lines[1], b);
  ASSERT_EQ(f.damaged.size(), 1u);
  EXPECT_EQ(f.damaged[0].line, 4u);
  EXPECT_EQ(f.damaged[0].why, "1 fields where 13 are needed");

  MemoryStream huge("DISKLORE sources 1\n" + std::string(70000, 'x') + "\n" + sourceline(a) + "\n");
  ASSERT_EQ(readsources(huge, f), "");
  // The overlong line costs only itself; reading resumes at the line after it.
  ASSERT_EQ(f.lines.size(), 1u);
  ASSERT_EQ(f.damaged.size(), 1u);
  EXPECT_EQ(f.damaged[0].why, "longer than 65536 bytes");

  for (auto [text, why] :
       {std::pair<std::string, std::string>{"", "not a sources file"},
        {"DISKLORE\n", "not a sources file"},
        {"DISKLORE sources 2\n", "written by a later version (DISKLORE sources 2)"}}) {
    MemoryStream other(text);
    EXPECT_EQ(readsources(other, f), why) << text;
  }
  MemoryStream fullbytes;
  // The header takes 19 bytes, so the room runs out 11 bytes into the first record.
  LimitedStream full(fullbytes, 30);
  EXPECT_FALSE(writesources({a}, full));
}

// The result has one entry per disk, in the order of the disks and not of the lines; a disk
// without a line keeps an empty entry.
TEST(SourcesTest, LinesFindTheirDisks) {
  const DiskIdentity work{"WORK       ", 0x5D99, 100, 10, 5},
      games{"GAMES      ", 0x5D99, 200, 20, 6}, twin{"TWIN       ", 0x5D99, 300, 30, 7};
  auto line = [&](uint16_t disk, const DiskIdentity& id, std::string path) {
    DiskSource s = sample();
    s.disk = disk;
    s.identity = id;
    s.path = std::move(path);
    return s;
  };
  // Reduces a result to its paths, "-" standing for a disk without a line.
  auto paths = [](const std::vector<std::optional<DiskSource>>& found) {
    std::vector<std::string> out;
    for (const auto& s : found) out.push_back(s ? s->path : "-");
    return out;
  };
  using Paths = std::vector<std::string>;
  // By number and identity.
  EXPECT_EQ(paths(matchsources({work, games}, {line(1, games, "/g"), line(0, work, "/w")})),
            (Paths{"/w", "/g"}));
  // Disks that moved: by identity alone, numbered as they are now.
  std::vector<std::optional<DiskSource>> moved =
      matchsources({games, work}, {line(0, work, "/w"), line(1, games, "/g")});
  EXPECT_EQ(paths(moved), (Paths{"/g", "/w"}));
  // The line said 0; the record returned carries the disk's present number.
  EXPECT_EQ(moved[1]->disk, 1);
  // A line whose disk is gone, or changed, finds none.
  DiskIdentity changed = work;
  // The number still agrees, but one more free byte makes it another identity, and the number
  // alone does not suffice.
  changed.freeBytes = 11;
  EXPECT_EQ(paths(matchsources({changed}, {line(0, work, "/w")})), (Paths{"-"}));
  EXPECT_EQ(paths(matchsources({}, {line(0, work, "/w")})), (Paths{}));
  // Two disks alike: each its own line by number; moved, neither is
  // guessed.
  EXPECT_EQ(paths(matchsources({twin, twin}, {line(1, twin, "/b"), line(0, twin, "/a")})),
            (Paths{"/a", "/b"}));
  EXPECT_EQ(paths(matchsources({games, twin, twin}, {line(0, twin, "/a"), line(1, twin, "/b")})),
            (Paths{"-", "-", "-"}));
  // A second line for a disk that has its line is not taken for another.
  EXPECT_EQ(paths(matchsources({work, games}, {line(0, work, "/w"), line(0, work, "/again")})),
            (Paths{"/w", "-"}));
}

TEST(SourcesTest, SourcesFileName) {
  MemoryHost host;
  Files& files = host.files();
  // Only an extension in the last path component is replaced, from its last dot on; the dot in
  // "me.v2" does not count. A name without one gets .SRC added, and a catalogue already ending in
  // .src, in either case, gets no name at all.
  struct Case {
    std::string catalogue;
    std::optional<std::string> sources;
  } cases[] = {
      {"DISKLORE.DIR", "DISKLORE.SRC"},
      {"C:\\DATA\\disklore.dir", "C:\\DATA\\disklore.SRC"},
      {"/home/me/FLOPPIES", "/home/me/FLOPPIES.SRC"},
      {"/home/me.v2/A.2024.DIR", "/home/me.v2/A.2024.SRC"},
      {"X.src", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sourcesname(files, c.catalogue), c.sources) << c.catalogue;

  // A link's sources file is beside the file it names, as its backup is.
  MemoryDir dir(host.memfiles, "/test");
  dir.write("REAL.DIR", "x");
  // Named after the link, the sources would be found through one name of the catalogue and missed
  // through the other.
  host.memfiles.putlink(dir.path("LINK.DIR"), dir.path("REAL.DIR"));
  EXPECT_EQ(sourcesname(files, dir.path("LINK.DIR")), dir.path("REAL.SRC"));
}

}  // namespace
}  // namespace dlr
