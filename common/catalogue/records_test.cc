/*
 * Checks the catalogue's record readers and writers against literal bytes, then against each
 * other. The first tests fix the layout of each record, the round trips and the failures on cut or
 * invalid input, using streams held in memory. The later ones run the copying of many records at
 * once beside a plain loop over single records and demand the same output, result and reading
 * position, with read windows and write buffers of several sizes. Random input comes from a
 * generator with a fixed seed, so a failing round comes back on the next run.
 */
#include "common/catalogue/records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/platform/memorystream.h"
#include "tests/support/limitedstream.h"
#include "tests/support/windowstream.h"

namespace dlr {
namespace {

using namespace std::string_literals;

TEST(Records, EmptyCatalogueBytes) {
  MemoryStream out;
  DatabaseHeader h;
  ASSERT_TRUE(writeheader(h, out));
  ASSERT_TRUE(writesubdir(SubdirRecord{0, std::string(RootPath)}, out));
  // After the two lines come 0 disks, 1 subdirectory and 0 files, then the root's disk word 0 and
  // its path. The s suffix keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(out.data, "DISKLORE\n3.32\n\0\0\1\0\0\0\0\0Root\n"s);
}

TEST(Records, WriterPutsItsOwnVersionWhateverWasRead) {
  MemoryStream out;
  DatabaseHeader h;
  h.version = "1.00";
  // The two bytes differ, so swapped byte order would show: 0x0102 must come out as 02 01.
  h.numDisks = 0x0102;
  h.numSubdirs = 3;
  h.numFiles = 0x0405;
  ASSERT_TRUE(writeheader(h, out));
  EXPECT_EQ(out.data, "DISKLORE\n3.32\n\x02\x01\x03\0\x05\x04"s);

  MemoryStream in(out.data);
  DatabaseHeader back;
  ASSERT_EQ(readheader(back, in), HeaderStatus::Ok);
  EXPECT_EQ(back.version, "3.32");
  EXPECT_FALSE(back.release1());
  EXPECT_EQ(back.numDisks, 0x0102);
  EXPECT_EQ(back.numSubdirs, 3);
  EXPECT_EQ(back.numFiles, 0x0405);
}

TEST(Records, HeaderFailures) {
  // "DISKLOR" is a complete line with the wrong text, so it is NotDatabase, while "DISK" has no LF
  // and counts as a missing line. The last two cases fail in the counts, one by a missing word and
  // one by a subdirectory count of 0xFFFF.
  const std::pair<std::string, HeaderStatus> cases[] = {
      {"DISKLORE\n1.2\n\0\0\1\0\0\0"s, HeaderStatus::Ok},
      {"DISKLORe\n3.32\n\0\0\1\0\0\0"s, HeaderStatus::NotDatabase},
      {"DISKLOR\n3.32\n\0\0\1\0\0\0"s, HeaderStatus::NotDatabase},
      {"DISK"s, HeaderStatus::ReadError},
      {"DISKLORE\n3.32"s, HeaderStatus::ReadError},
      {"DISKLORE\n3.32\n\0\0\1\0"s, HeaderStatus::ReadError},
      {"DISKLORE\n3.32\n\0\0\xff\xff\0\0"s, HeaderStatus::ReadError},
  };
  for (const auto& [input, status] : cases) {
    MemoryStream in(input);
    DatabaseHeader h;
    EXPECT_EQ(readheader(h, in), status) << input;
  }
  // The input ends after the version line: release1() needs only the lines, not the counts.
  MemoryStream in("DISKLORE\n1.2\n"s);
  DatabaseHeader h;
  ASSERT_EQ(readheaderlines(h, in), HeaderStatus::Ok);
  EXPECT_TRUE(h.release1());
}

TEST(Records, DiskRecordRoundTripsAndBlockFollowsElevenByteName) {
  DiskRecord d;
  d.name = padvolumename("WORK");
  d.block.setTotalBytes(362496);
  d.block.setFreeBytes(1024);
  d.block.setFileCount(12);
  d.block.setSubdirCount(2);
  d.block.setDateIndexed(0x1021);
  d.block.setBootable('B');
  MemoryStream out;
  ASSERT_TRUE(writedisk(d, out));
  ASSERT_EQ(out.data.size(), 26u);
  EXPECT_EQ(out.data.substr(0, 11), "WORK       ");
  // 362496 is 0x00058800, stored lowest byte first right after the 11 bytes of the name.
  EXPECT_EQ(out.data.substr(11, 4), "\x00\x88\x05\x00"s);
  EXPECT_EQ(out.data[25], 'B');

  // The extra bytes show that reading stops at the record's end, at position 26.
  MemoryStream in(out.data + "rest");
  DiskRecord back;
  ASSERT_TRUE(readdisk(back, in));
  EXPECT_EQ(back.name, d.name);
  EXPECT_EQ(back.block.bytes, d.block.bytes);
  EXPECT_EQ(back.block.totalBytes(), 362496u);
  EXPECT_EQ(back.block.freeBytes(), 1024u);
  EXPECT_EQ(back.block.fileCount(), 12);
  EXPECT_EQ(back.block.subdirCount(), 2);
  EXPECT_EQ(back.block.dateIndexed(), 0x1021);
  EXPECT_EQ(back.block.bootable(), 'B');
  EXPECT_EQ(in.pos, 26u);
}

TEST(Records, VolumeNameRule) {
  struct Case {
    std::string input;
    bool ok;
    std::string name;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMN", true, "ABCDEFGHIJK"},  // 11 bytes, no terminator
      {"AB\nCDEFGHIJKL", true, "AB\n"},         // LF stays the last character
      {"\xc1\xe2"
       "CDEFGHIJK",
       true,
       "\xc1\xe2"
       "CDEFGHIJK"},  // bit 7 kept
      {"AB\x8a"
       "CDEFGHIJK",
       true,
       "AB\x8a"
       "CDEFGHIJ"},                             // 0x8A is no line end here
      {"ABCDEFGHIJ\nX", true, "ABCDEFGHIJ\n"},  // LF as the 11th byte
      {"\nABCDEFGHIJK", true, "\n"},
      {"ABC", false, "ABC"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    MemoryStream in(c.input);
    std::string name;
    EXPECT_EQ(readvolumename(name, in), c.ok) << c.input;
    // A failed read leaves the bytes that arrived in the name, as "ABC" shows.
    EXPECT_EQ(name, c.name) << c.input;
    // The same through a read-ahead buffer, in runs of every length, after
    // a byte that fills it.
    for (size_t run : {1, 2, 3, 11, 12, 13, 1000}) {
      WindowStream win("#" + c.input, run);
      ASSERT_EQ(win.nextbyte(), '#');
      // Old content must vanish whichever way the name is read, even when no byte follows.
      name = "old";
      EXPECT_EQ(readvolumename(name, win), c.ok) << c.input << " in runs of " << run;
      EXPECT_EQ(name, c.name) << c.input << " in runs of " << run;
      // The one extra byte is the '#'. A name cut short by the end of input has still used up its
      // bytes.
      EXPECT_EQ(win.consumed(), 1 + c.name.size()) << c.input << " in runs of " << run;
    }
  }
  // A short name ended by LF round-trips unchanged.
  DiskRecord d;
  // The record takes 3 + 15 = 18 bytes, so the block begins right after the LF and the "X" stays
  // unread.
  MemoryStream in("AB\n" + std::string(15, '\x07') + "X");
  ASSERT_TRUE(readdisk(d, in));
  MemoryStream out;
  ASSERT_TRUE(writedisk(d, out));
  EXPECT_EQ(out.data, in.data.substr(0, 18));
  EXPECT_EQ(padvolumename("ABCDEFGHIJKLM"), "ABCDEFGHIJK");
}

TEST(Records, TruncatedDiskBlockFails) {
  // One byte short of the 15 that the block needs.
  MemoryStream in("WORK       " + std::string(14, '\0'));
  DiskRecord d;
  EXPECT_FALSE(readdisk(d, in));
}

TEST(Records, SubdirRecords) {
  MemoryStream out;
  ASSERT_TRUE(writesubdir(SubdirRecord{0x0203, "\\GAMES"}, out));
  EXPECT_EQ(out.data, "\x03\x02\\GAMES\n");

  // 0xC1 is 'A' with bit 7 set. Text lines lose that bit, whereas volume names keep it.
  MemoryStream in("\x03\x02\\G\xc1MES\n"s);
  SubdirRecord s;
  ASSERT_TRUE(readsubdir(s, in));
  EXPECT_EQ(s.disk, 0x0203);
  EXPECT_EQ(s.path, "\\GAMES");  // bit 7 cleared

  // In turn: the forbidden disk word, a path without its LF, and half a disk word.
  for (const std::string& bad : {"\xff\xff\\X\n"s, "\x01\0\\X"s, "\x01"s}) {
    MemoryStream b(bad);
    EXPECT_FALSE(readsubdir(s, b)) << bad;
  }
}

FileBlock sampleblock() {
  FileBlock b;
  // Each byte starts with a value that tells its position, so a setter that writes outside its
  // field is noticed.
  for (size_t i = 0; i < FileBlockSize; ++i) b.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  b.setName("GAME");  // bytes after the terminators keep their junk
  b.setExt("EXE");
  b.setDate(0x1021);
  b.setTime(0x6C2F);
  b.setSize(123456);
  // Disk 3 with the .ARC member bit set.
  b.setDisk(0x8003);
  b.setParent(7);
  return b;
}

TEST(Records, FileBlockFieldsAndTrailingBytes) {
  FileBlock b = sampleblock();
  EXPECT_EQ(b.name(), "GAME");
  EXPECT_EQ(b.ext(), "EXE");
  EXPECT_EQ(b.bytes[4], 0);
  // "GAME" fills bytes 0 to 3 and its terminator byte 4, so byte 5 still holds 0xA0 + 5.
  EXPECT_EQ(b.bytes[5], 0xA5);  // after the terminator, untouched
  EXPECT_EQ(b.bytes[12], 0);
  EXPECT_EQ(b.date(), 0x1021);
  EXPECT_EQ(b.time(), 0x6C2F);
  EXPECT_EQ(b.size(), 123456u);
  EXPECT_EQ(b.disk(), 0x8003);
  EXPECT_EQ(b.diskNumber(), 3);
  EXPECT_TRUE(b.isArcMember());
  EXPECT_EQ(b.parent(), 7);
  EXPECT_FALSE(b.isCommentRecord());

  b.setName("LONGERNAME");
  EXPECT_EQ(b.name(), "LONGERNA");
  b.setName("");
  // Both conditions are needed: with an empty name alone the block would still be an .ARC member.
  b.setDisk(3);
  EXPECT_TRUE(b.isCommentRecord());

  // With no zero byte in either field, the readers must stop at 8 and 3 characters.
  FileBlock unterminated;
  unterminated.bytes.fill('A');
  EXPECT_EQ(unterminated.name(), "AAAAAAAA");
  EXPECT_EQ(unterminated.ext(), "AAA");
}

// The order numbers of the sorts order names and extensions as their texts
// do: unsigned bytes, a text before the longer ones it begins, whatever
// follows a terminator.
TEST(Records, OrderNumbersOrderAsTheTexts) {
  // The bytes from 0x80 up would sort before the letters if compared as signed, and the
  // 8-character text leaves no room for padding zeros.
  const std::string texts[] = {"",     "A",    "AB",       "ABC",     "AZ",       "B",     "\x7F",
                               "\x80", "\xFF", "\xFF\xFF", "ZZZZZZZ", "ZZZZZZZZ", "A\x01", "1"};
  auto block = [](const std::string& text, uint8_t after) {
    FileBlock b;
    b.bytes.fill(after);  // an unterminated field, or bytes after the terminator
    b.setName(text);
    b.setExt(text.substr(0, 3));
    // Overwrites the terminator that setName put there, so a full name is also tried without one.
    if (text.size() == 8) b.bytes[8] = after;
    return b;
  };
  // Gives -1, 0 or 1, so results of different types and sizes can be compared by direction alone.
  auto sign = [](auto a, auto b) { return (a > b) - (a < b); };
  for (const std::string& x : texts)
    for (const std::string& y : texts) {
      SCOPED_TRACE(x + " / " + y);
      // The two blocks have different filler bytes, so equal texts get equal numbers only if what
      // follows the terminator is ignored.
      FileBlock a = block(x, 0x41), b = block(y, 0xFF);
      ASSERT_EQ(a.nameview(), x);
      // string_view compares char as unsigned bytes, which is the order the numbers have to
      // follow.
      EXPECT_EQ(sign(a.nameorder(), b.nameorder()), sign(a.nameview().compare(b.nameview()), 0));
      EXPECT_EQ(sign(a.extorder(), b.extorder()), sign(a.extview().compare(b.extview()), 0));
      EXPECT_EQ(FileBlock::fieldorder(x, 8), a.nameorder());
      // The extension was cut to three characters before it was stored; here fieldorder has to do
      // the cutting.
      EXPECT_EQ(FileBlock::fieldorder(x, 3), a.extorder());
    }
}

TEST(Records, FileRecordsRoundTripByteForByte) {
  // Covers a carriage return inside a text, the longest line of 254 characters, and an empty
  // category, which must come back as present rather than absent.
  const FileRecord records[] = {
      {sampleblock(), std::nullopt, std::nullopt},
      {sampleblock(), "A comment\r", std::nullopt},
      {sampleblock(), std::nullopt, "GAMES"},
      {sampleblock(), std::string(254, 'c'), ""},
  };
  MemoryStream out;
  for (const FileRecord& f : records) ASSERT_TRUE(writefile(f, out));
  EXPECT_EQ(out.data.substr(FileBlockSize, 2), "  ");
  // The first record takes 25 + 2 bytes and the second block 25 more, so the second record's
  // comment flag stands at 52.
  EXPECT_EQ(out.data.substr(2 * FileBlockSize + 2, 13), "CA comment\r\n ");

  // Into one record, as the readers of many records do: each text replaces
  // the one before.
  MemoryStream in(out.data);
  FileRecord back;
  for (const FileRecord& f : records) {
    ASSERT_TRUE(readfile(back, false, in));
    EXPECT_EQ(back.block.bytes, f.block.bytes);
    EXPECT_EQ(back.comment, f.comment);
    EXPECT_EQ(back.category, f.category);
  }
  EXPECT_EQ(in.pos, in.data.size());  // ends right after the last category line
}

TEST(Records, AnyNonBlankFlagIsPresent) {
  std::string bytes(FileBlockSize, '\0');
  // Neither "x" nor a zero byte is a blank, so a text line follows each of them.
  MemoryStream in(bytes + "xno C\n" + "\0cat\n"s);
  FileRecord f;
  ASSERT_TRUE(readfile(f, false, in));
  EXPECT_EQ(f.comment, "no C");
  EXPECT_EQ(f.category, "cat");
}

TEST(Records, ReleaseOneRecordsHaveNoCategoryPart) {
  std::string block(FileBlockSize, '\0');
  // If a category were read by mistake, the zero byte that begins the next block would be taken
  // for a flag meaning present.
  MemoryStream in(block + "Cfirst\n" + block + " " + block);
  FileRecord f;
  f.category = "stale";
  ASSERT_TRUE(readfile(f, true, in));
  EXPECT_EQ(f.comment, "first");
  EXPECT_EQ(f.category, std::nullopt);
  ASSERT_TRUE(readfile(f, true, in));
  EXPECT_EQ(f.comment, std::nullopt);
  // Two blocks, the 7 bytes of "Cfirst" with its LF, and one blank flag; the third block is
  // untouched.
  EXPECT_EQ(in.pos, 2 * FileBlockSize + 8);

  MemoryStream out;
  ASSERT_TRUE(writefile(f, out));
  // Even a record read as release 1 is written with both parts, here two blanks.
  EXPECT_EQ(out.data, block + "  ");
}

TEST(Records, FileRecordFailures) {
  std::string block(FileBlockSize, '\0');
  // Each input ends or fails one step later in the record, so every read in readfile gets its turn
  // to fail.
  const std::string cases[] = {
      block.substr(1),    // short block
      block,              // no comment flag
      block + "\xff",     // 0xFF flag reads as end of file
      block + "Ctext",    // comment line without its line feed
      block + " ",        // no category flag
      block + " Cgames",  // last line feed missing
  };
  for (const std::string& c : cases) {
    MemoryStream in(c);
    FileRecord f;
    EXPECT_FALSE(readfile(f, false, in)) << c.size();
  }
  // A text whose line is missing is none, whatever the record held.
  std::optional<std::string> text = "stale";
  MemoryStream missing("Ctext");
  EXPECT_FALSE(readoptionaltext(text, missing));
  EXPECT_EQ(text, std::nullopt);
  // A short block keeps what arrived: the loader names the damaged file.
  MemoryStream in("GAME\0\0\0\0\0EX"s);
  // Starts from a filled block: without clearing, the old "EXE" would show through behind the two
  // bytes that arrived.
  FileRecord f{sampleblock(), std::nullopt, std::nullopt};
  EXPECT_FALSE(readfile(f, false, in));
  EXPECT_EQ(f.block.name(), "GAME");
  EXPECT_EQ(f.block.ext(), "EX");
}

TEST(Records, FileWriterReportsAFullDisk) {
  const FileRecord f{sampleblock(), "comment", "category"};
  MemoryStream whole;
  ASSERT_TRUE(writefile(f, whole));
  // The record is 25 + 9 + 10 = 44 bytes long, so limits 0 to 43 each cut it somewhere, and the
  // writer has to report every one.
  for (size_t limit = 0; limit < whole.data.size(); ++limit) {
    MemoryStream outbytes;
    LimitedStream out(outbytes, limit);
    EXPECT_FALSE(writefile(f, out)) << limit;
  }
}

/// Random bytes of a kind: records that copy straight across, and bytes
/// that the readers change (bit 7, zero, 0x8A), flags other than "C",
/// names cut short by a LF, lines at and beyond the length limit.
struct RecordMaker {
  uint32_t seed;
  // A linear congruential generator. Unsigned arithmetic wraps as intended, and the result is 15
  // bits from the upper half of the seed, 0 to 32767.
  uint32_t next() { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; }
  std::string text(size_t most) {
    const char odd[] = {'\x8a', '\xc1', '\0', '\x80', '\r', 'C', ' '};
    // One text in three has up to `most` characters; the others have up to 29 whatever `most`
    // says, so callers with a fixed field cut the result.
    std::string t(next() % 3 == 0 ? next() % (most + 1) : next() % 30, 'a');
    for (char& c : t)
      if (next() % 40 == 0) c = odd[next() % sizeof odd];
    return t;
  }
  // Up to 300 characters, so that some lines pass the limit of 254.
  std::string line() { return text(300) + "\n"; }
  // One flag in nine is "x", which reads as present but must be written as "C". The rest are split
  // between text and none.
  std::string flag() { return next() % 9 == 0 ? "x" : next() % 2 ? "C" : " "; }
  std::string disk() {
    std::string name =
        next() % 6 ? padvolumename(text(11).substr(0, 11)) : text(10).substr(0, 10) + "\n";
    return name + text(DiskBlockSize).substr(0, DiskBlockSize) + std::string(DiskBlockSize, '\x7f');
  }
  // About one record in fifty has the disk word 0xFFFF, which must stop the copy with a read
  // error.
  std::string subdir() { return std::string(next() % 50 == 0 ? "\xff\xff" : "\x01\x02") + line(); }
  std::string file() {
    std::string r(FileBlockSize, static_cast<char>(next()));
    // A braced list is evaluated from left to right, so the same seed yields the same flags.
    for (std::string part : {flag(), flag()}) r += part == " " ? part : part + line();
    return r;
  }
};

/// A copy of many records against the records read and written one by one
/// (the reference), for inputs cut anywhere and damaged, seen through read
/// windows and write buffers of every size: the same bytes out, the same
/// result, the same bytes read.
template <typename Copy, typename Reference>
void expectsamecopy(const std::string& what, RecordMaker& make,
                    std::string (RecordMaker::*record)(), Copy copy, Reference reference) {
  // Rounds take turns by their remainder by 3: 0 leaves the input whole, 1 replaces one byte, 2
  // cuts it at a random length. The count can be 0.
  for (int round = 0; round < 120; ++round) {
    std::string input;
    const uint32_t count = make.next() % 40;
    for (uint32_t i = 0; i < count; ++i) input += (make.*record)();
    if (round % 3 == 1 && !input.empty())
      input[make.next() % input.size()] = static_cast<char>(make.next());
    if (round % 3 == 2) input.resize(make.next() % (input.size() + 1));
    MemoryStream refin(input), refout;
    std::vector<std::string> refseen;
    // The reference result is worked out once for each input, then every pairing of window and
    // room is held against it.
    const RecordCopy want = reference(refin, refout, count, refseen);
    // With a window of 1 no record is ever whole in the buffer, so each is read apart; the largest
    // window can hold the entire input. The sizes between them split records at changing places.
    for (size_t window : {1, 9, 64, 100000}) {
      for (size_t room : {0, 30, 700, 100000}) {
        WindowStream in(input, window);
        RoomStream out(room);
        std::vector<std::string> seen;
        const std::string at = what + " round " + std::to_string(round) + " window " +
                               std::to_string(window) + " room " + std::to_string(room);
        ASSERT_EQ(copy(in, out, count, seen), want) << at;
        // Compared after failures too: the records before the failing one must have gone out in
        // full.
        ASSERT_EQ(out.bytes(), refout.data) << at;
        ASSERT_EQ(seen, refseen) << at;
        // Positions are compared only after success; how far a failed copy has read is left open.
        if (want == RecordCopy::Ok) {
          ASSERT_EQ(in.consumed(), refin.pos) << at;
        }
      }
    }
  }
}

TEST(Records, RunsOfRecordsCopyAsTheRecordsOneByOne) {
  // All the comparisons below draw from this one generator, so each continues where the one before
  // stopped.
  RecordMaker make{2024};
  expectsamecopy(
      "disks", make, &RecordMaker::disk,
      [](Stream& in, Stream& out, uint32_t count, std::vector<std::string>& seen) {
        DiskRecord d;
        // Collecting the names shows that each record is reported once and in order, whether it
        // went across in a run or was read apart.
        return copydiskrecords(in, out, count, d, [&](std::string_view name, const uint8_t*) {
          seen.emplace_back(name);
        });
      },
      [](Stream& in, Stream& out, uint32_t count, std::vector<std::string>& seen) {
        DiskRecord d;
        for (uint32_t i = 0; i < count; ++i) {
          if (!readdisk(d, in)) return RecordCopy::ReadError;
          seen.push_back(d.name);
          if (!writedisk(d, out)) return RecordCopy::WriteError;
        }
        return RecordCopy::Ok;
      });
  expectsamecopy(
      "subdirectories", make, &RecordMaker::subdir,
      [](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
        SubdirRecord s;
        // Adding instead of setting a fixed value reveals a disk word that was changed twice or
        // not at all.
        return copysubdirrecords(in, out, count, s,
                                 [](uint16_t disk) { return static_cast<uint16_t>(disk + 5); });
      },
      [](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
        SubdirRecord s;
        for (uint32_t i = 0; i < count; ++i) {
          if (!readsubdir(s, in)) return RecordCopy::ReadError;
          s.disk = static_cast<uint16_t>(s.disk + 5);
          if (!writesubdir(s, out)) return RecordCopy::WriteError;
        }
        return RecordCopy::Ok;
      });
  // Adds for the same reason: a block edited twice would end up 14 higher instead of 7.
  auto edit = [](FileBlock& b) { b.setParent(static_cast<uint16_t>(b.parent() + 7)); };
  // Without a common category a bare record crosses as its 27 bytes. With "Games" it grows, so it
  // must leave the run and be written apart.
  for (const std::optional<std::string>& common :
       {std::optional<std::string>(), std::optional<std::string>("Games")}) {
    auto reference = [&](Stream& in, Stream& out, uint32_t count, auto&& change) {
      std::string line;
      for (uint32_t i = 0; i < count; ++i)
        if (RecordCopy c = copyfile(in, out, line, common, change); c != RecordCopy::Ok) return c;
      return RecordCopy::Ok;
    };
    expectsamecopy(
        "files", make, &RecordMaker::file,
        [&](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
          std::string line;
          return copyfilerecords(in, out, count, line, common, edit);
        },
        [&](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
          return reference(in, out, count, edit);
        });
    expectsamecopy(
        "files as they are", make, &RecordMaker::file,
        [&](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
          std::string line;
          // nullptr selects the branch with no step for changing bytes; the reference gets the
          // same effect from an edit that does nothing.
          return copyfilerecords(in, out, count, line, common, nullptr);
        },
        [&](Stream& in, Stream& out, uint32_t count, std::vector<std::string>&) {
          return reference(in, out, count, [](FileBlock&) {});
        });
  }
}

TEST(Records, RunsOfRecordsReportAFullDisk) {
  MemoryStream written;
  // The remainders mix all four kinds of record: 0 has only a category, 1 only a comment, 3
  // neither and 4 both.
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(writefile(
        {sampleblock(),
         i % 3 ? std::optional<std::string>("comment " + std::to_string(i)) : std::nullopt,
         i % 4 ? std::nullopt : std::optional<std::string>("Games")},
        written));
  const std::string input = written.data;
  // Holds the complete copy, from which the expected output at each limit is cut.
  MemoryStream whole;
  {
    MemoryStream in(input);
    std::string line;
    ASSERT_EQ(copyfilerecords(in, whole, 30, line, std::nullopt, nullptr), RecordCopy::Ok);
  }
  // Steps of 7 bytes let the limit fall at varied places inside blocks, flags and texts without
  // trying every length.
  for (size_t limit = 0; limit < whole.data.size(); limit += 7) {
    for (size_t room : {0, 50, 100000}) {
      WindowStream in(input, 64);
      RoomStream out(room, limit);
      std::string line;
      // What the write buffer still holds fails when it is flushed, as a
      // file's does.
      const RecordCopy c = copyfilerecords(in, out, 30, line, std::nullopt, nullptr);
      EXPECT_TRUE(c == RecordCopy::WriteError || (c == RecordCopy::Ok && !out.flush()))
          << limit << " " << room;
      // Whichever call reports the failure, exactly the first `limit` bytes must have arrived,
      // with none lost or out of order.
      EXPECT_EQ(out.bytes(), whole.data.substr(0, limit)) << limit << " " << room;
    }
  }
}

}  // namespace
}  // namespace dlr
