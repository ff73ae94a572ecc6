/*
 * Checks the real file layer against a temporary folder: how names resolve, how text and binary
 * streams buffer and translate, and what drives, pipes, full devices and disk resets do. The
 * fixture's own env map feeds the drive lookup, so a test maps a drive by setting an entry and
 * then uses names on that drive. What the layer wrote is read back through TempDir, past the
 * layer's own translation. The last test turns to FakeFiles and its faults.
 */
#include "common/platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/platform/host.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

struct HostFilesTest : testing::Test {
  HostFilesTest() {
    // The map is consulted at each lookup, not copied, so entries a test sets after construction
    // still count.
    files = makehostfiles([this](const std::string& n) -> std::optional<std::string> {
      auto it = env.find(n);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(tmp.path(name)); }
  std::string slurp(const std::string& name, OpenMode mode) {
    auto s = files->open(name, mode);
    // The marker keeps a file that did not open apart from one that opened empty.
    if (!s) return "<none>";
    std::string out;
    for (int c; (c = s->getbyte()) >= 0;) out += static_cast<char>(c);
    return out;
  }
  void spew(const std::string& name, OpenMode mode, std::string_view bytes) {
    auto s = files->open(name, mode);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->puttext(bytes));
    EXPECT_TRUE(s->close());
  }
  static std::string backslashed(std::string s) {
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }

  // The real file layer itself: real names, case, modes and links on the disk.
  TempDir tmp;
  std::map<std::string, std::string> env;
  std::unique_ptr<Files> files;
};

TEST_F(HostFilesTest, NamesResolveThroughDrivesAndCaseInsensitiveComponents) {
  mkdir("sub/Deep");
  tmp.write("sub/Deep/File.txt", "x");
  // Three names that differ only in case, which needs a file system that tells them apart. In byte
  // order ABC comes before Abc and abc.
  tmp.write("ABC", "");
  tmp.write("Abc", "");
  tmp.write("abc", "");
  env["DLR_DRIVE_A"] = tmp.dir;
  const std::string d = tmp.dir;
  struct Case {
    std::string name;
    std::optional<std::string> path;
  };
  for (const Case& c : std::vector<Case>{
           {"A:\\SUB\\DEEP\\FILE.TXT", d + "/sub/Deep/File.txt"},
           {"a:/sub/deep/file.txt", d + "/sub/Deep/File.txt"},
           {"A:SUB\\DEEP", d + "/sub/Deep"},
           {"A:\\NEW.TXT", d + "/NEW.TXT"},
           {"A:\\SUB\\NOPE\\X.DIR", d + "/sub/NOPE/X.DIR"},
           {"A:", d},
           {"A:\\aBC", d + "/ABC"},  // several match: the first in byte order
           {"A:\\abc", d + "/abc"},  // an exact match wins
           {"B:\\X.DIR", std::nullopt},
           {"Z:X.DIR", std::nullopt},
           {"C:" + backslashed(d) + "\\SUB\\deep\\file.TXT", d + "/sub/Deep/File.txt"},
           {d + "/SUB/DEEP/FILE.TXT", d + "/sub/Deep/File.txt"},
           {"C:X.DIR", "X.DIR"},
           {"X.DIR", "X.DIR"},
           {"C:\\", "/"},
       })
    EXPECT_EQ(files->hostpath(c.name), c.path) << c.name;
}

TEST_F(HostFilesTest, RelativeNamesAreInTheCurrentDirectory) {
  mkdir("Work");
  tmp.write("Work/Cat.Dir", "cat");
  auto old = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is put back at the end. The checks
  // between are EXPECTs, which do not leave the test early and skip that.
  std::filesystem::current_path(tmp.path("Work"));
  EXPECT_EQ(files->hostpath("CAT.DIR"), "Cat.Dir");
  EXPECT_EQ(files->hostpath("C:CAT.DIR"), "Cat.Dir");
  EXPECT_EQ(slurp("C:cat.dir", OpenMode::ReadBinary), "cat");
  std::filesystem::current_path(old);
}

TEST_F(HostFilesTest, CreatedFileKeepsItsNameUnlessOneMatchesButForCase) {
  env["DLR_DRIVE_D"] = tmp.dir;
  spew("D:\\Report.Txt", OpenMode::WriteBinary, "one");
  EXPECT_EQ(tmp.read("Report.Txt"), "one");
  // REPORT.TXT has no exact match, so it resolves to Report.Txt, and the write truncates that file
  // instead of making a second one.
  spew("D:\\REPORT.TXT", OpenMode::WriteBinary, "two");
  EXPECT_EQ(tmp.read("Report.Txt"), "two");
  EXPECT_FALSE(tmp.read("REPORT.TXT"));
  EXPECT_TRUE(files->exists("d:report.txt"));
  // The new name matches nothing in the folder, so it keeps the case it was given.
  EXPECT_TRUE(files->rename("D:REPORT.TXT", "D:Other.Bak"));
  EXPECT_EQ(tmp.read("Other.Bak"), "two");
  EXPECT_TRUE(files->remove("D:OTHER.BAK"));
  EXPECT_FALSE(files->exists("D:OTHER.BAK"));
}

TEST_F(HostFilesTest, TextModeWritesCrLfAndReadsItBack) {
  env["DLR_DRIVE_A"] = tmp.dir;
  spew("A:R.TXT", OpenMode::WriteText, "a\nb\n");
  spew("A:R.TXT", OpenMode::AppendText, "c\n");
  EXPECT_EQ(tmp.read("R.TXT"), "a\r\nb\r\nc\r\n");
  // Covers each kind of line end: a CR LF pair becomes a newline, a lone CR or LF stays, and CR CR
  // LF loses only its second CR. The 0x1A ends a text read but not a binary one. The literal is
  // split after \x1a because the 'a' of "after" would otherwise be taken as another hex digit.
  tmp.write("IN.TXT",
            "one\r\ntwo\rthree\n\r\r\nend\x1a"
            "after");
  EXPECT_EQ(slurp("A:IN.TXT", OpenMode::ReadText), "one\ntwo\rthree\n\r\nend");
  EXPECT_EQ(slurp("A:IN.TXT", OpenMode::ReadBinary),
            "one\r\ntwo\rthree\n\r\r\nend\x1a"
            "after");
  spew("A:B.DAT", OpenMode::WriteBinary, "x\ny\r\n");
  EXPECT_EQ(tmp.read("B.DAT"), "x\ny\r\n");
}

// The streams buffer 64 KiB at a time.
constexpr size_t StreamBuffer = 64 * 1024;

TEST_F(HostFilesTest, TextReadJoinsCrLfAcrossTheBuffer) {
  // With 65535 x's in front, the CR is the last byte of the first 64 KiB and its LF the first byte
  // of the next, so the reader must hold the CR back until it has seen more. The CR at the very
  // end has no LF after it and must survive.
  std::string lines = std::string(StreamBuffer - 1, 'x') + "\r\n" + std::string(5000, 'y') + "\r";
  tmp.write("BIG.TXT", lines);
  EXPECT_EQ(slurp(tmp.path("BIG.TXT"), OpenMode::ReadText),
            std::string(StreamBuffer - 1, 'x') + "\n" + std::string(5000, 'y') + "\r");
  auto s = files->open(tmp.path("BIG.TXT"), OpenMode::ReadBinary);
  ASSERT_TRUE(s);
  // Ten bytes more than the file holds, so the second read asks past the end and must return just
  // what is left.
  std::string all(lines.size() + 10, '\0');
  EXPECT_EQ(s->read(all.data(), 3000), 3000u);
  EXPECT_EQ(s->read(all.data() + 3000, all.size() - 3000), lines.size() - 3000);
  all.resize(lines.size());
  EXPECT_EQ(all, lines);
  EXPECT_EQ(s->getbyte(), -1);
  EXPECT_FALSE(s->error());
}

TEST_F(HostFilesTest, TextWritesCrLfAcrossTheBuffer) {
  std::string text, want;
  // Seven characters of text become eight bytes on disk, so the loop measures want, not text.
  for (size_t i = 0; want.size() < 2 * StreamBuffer + 5; ++i) {
    char c = i % 7 == 6 ? '\n' : 'x';
    text += c;
    want += c == '\n' ? "\r\n" : "x";
  }
  auto s = files->open(tmp.path("OUT.TXT"), OpenMode::WriteText);
  ASSERT_TRUE(s);
  // In pieces of every size, so that pairs fall on the buffer's end.
  for (size_t at = 0, n = 1; at < text.size(); at += n, n = n % 500 + 1)
    ASSERT_EQ(s->write(text.data() + at, std::min(n, text.size() - at)),
              std::min(n, text.size() - at));
  EXPECT_TRUE(s->close());
  EXPECT_EQ(tmp.read("OUT.TXT"), want);
}

// nextbyte and get serve a binary stream from its buffer; getbyte and read
// go on from the same place, across the buffer's end. A text stream translates
// whichever is used.
TEST_F(HostFilesTest, EveryReaderGoesOnWhereTheOtherStopped) {
  std::string bytes;
  // The pattern repeats every 23 bytes, which does not divide the buffer size, so a block skipped
  // or read twice would show in the comparison.
  for (size_t i = 0; i < 2 * StreamBuffer + 7; ++i) bytes += static_cast<char>('a' + i % 23);
  tmp.write("MIX.DAT", bytes);
  auto s = files->open(tmp.path("MIX.DAT"), OpenMode::ReadBinary);
  ASSERT_TRUE(s);
  std::string got;
  // Steps 0 and 1 take single bytes and step 2 reads up to 1000; steps 5, 8 and 11 get 6, 9 and 12
  // bytes. The large read comes once in twelve steps, so the places where the readers change over
  // keep shifting.
  for (int step = 0; got.size() < bytes.size(); ++step) {
    if (step % 3 == 0) {
      int c = s->nextbyte();
      ASSERT_GE(c, 0) << got.size();
      got += static_cast<char>(c);
    } else if (step % 3 == 1) {
      int c = s->getbyte();
      ASSERT_GE(c, 0) << got.size();
      got += static_cast<char>(c);
    } else if (step % 4 == 2) {
      char part[1000];
      got.append(part, s->read(part, sizeof part));
    } else {
      // Short blocks, some of them across the buffer's end.
      char part[40];
      got.append(part, s->get(part, 1 + step % sizeof part));
    }
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(s->nextbyte(), -1);
  EXPECT_EQ(s->getbyte(), -1);

  tmp.write("CRLF.TXT",
            "a\r\nb\x1a"
            "c");
  auto t = files->open(tmp.path("CRLF.TXT"), OpenMode::ReadText);
  ASSERT_TRUE(t);
  std::string text;
  // nextbyte must not hand out raw bytes here: the CR is dropped and the 0x1A ends the text before
  // the 'c'.
  for (int c; (c = t->nextbyte()) >= 0;) text += static_cast<char>(c);
  EXPECT_EQ(text, "a\nb");
}

// put and putbyte fill a binary stream's buffer in place; write goes on
// after them, across the buffer's end, pieces larger than the buffer too.
TEST_F(HostFilesTest, EveryWriterGoesOnWhereTheOtherStopped) {
  auto s = files->open(tmp.path("MIX.DAT"), OpenMode::WriteBinary);
  ASSERT_TRUE(s);
  std::string want;
  for (size_t step = 0; want.size() < 5 * StreamBuffer + 7; ++step) {
    // Two oversized writes come in a row, at steps 20 and 21 of every 40: 65556 and then 65557
    // bytes the first time. The first follows short pieces, the second another large one.
    const size_t large = step % 40 == 20 || step % 40 == 21 ? StreamBuffer + step : 0;
    std::string part(large ? large : 1 + step % 37, static_cast<char>('a' + step % 23));
    if (large) {
      ASSERT_EQ(s->write(part.data(), part.size()), part.size());
      want += part;
      continue;
    }
    part.back() = '\n';  // written as it is
    if (step % 3 == 0) {
      ASSERT_TRUE(s->putbyte(static_cast<uint8_t>(part[0])));
      // putbyte wrote only the first character, so the expected piece is cut to match.
      part.resize(1);
    } else if (step % 3 == 1) {
      ASSERT_EQ(s->put(part.data(), part.size()), part.size());
    } else {
      ASSERT_EQ(s->write(part.data(), part.size()), part.size());
    }
    want += part;
  }
  EXPECT_TRUE(s->close());
  EXPECT_EQ(tmp.read("MIX.DAT"), want);
  // Closing takes the buffer's room away, so a late byte is refused and not silently kept.
  EXPECT_FALSE(s->putbyte('x'));
  EXPECT_EQ(s->put("ab", 2), 0u);
}

TEST_F(HostFilesTest, WriteErrorSetsTheIndicator) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  auto s = files->open("/dev/full", OpenMode::WriteBinary);
  ASSERT_TRUE(s);
  // Larger than the buffer, so write has to flush on the way and meets the device's error itself;
  // a short piece would fail only at the close.
  std::string big(StreamBuffer + 10000, 'z');
  EXPECT_LT(s->write(big.data(), big.size()), big.size());
  EXPECT_TRUE(s->error());
  // Nothing goes into the buffer of a failed stream.
  EXPECT_FALSE(s->putbyte('x'));
  EXPECT_EQ(s->put("ab", 2), 0u);
  // The failure left the buffer with no room. Once the indicator is cleared, the next write finds
  // nothing pending, opens the buffer again and takes its bytes; they are lost when the close
  // flushes them to the full device.
  s->clearerror();
  EXPECT_EQ(s->write("ab", 2), 2u);
  EXPECT_TRUE(s->putbyte('c'));
  EXPECT_EQ(s->put("de", 2), 2u);
  EXPECT_FALSE(s->close());
}

TEST_F(HostFilesTest, DirectoriesAndMissingFilesDoNotOpenForReadingAndPipesDoNotHang) {
  mkdir("Dir");
  EXPECT_FALSE(files->open(tmp.path("Dir"), OpenMode::ReadBinary));
  // DIR does resolve to Dir, but a directory does not count as an existing file.
  EXPECT_FALSE(files->exists(tmp.path("DIR")));
  EXPECT_FALSE(files->open(tmp.path("missing"), OpenMode::ReadText));
  EXPECT_FALSE(files->open("Q:\\X", OpenMode::WriteBinary));
  // A named pipe without a writer opens at once and reads as empty.
  ASSERT_EQ(mkfifo(tmp.path("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(files->exists(tmp.path("FIFO")));
  EXPECT_EQ(slurp(tmp.path("fifo"), OpenMode::ReadBinary), "");
}

TEST_F(HostFilesTest, DriveStateAndDirectoryRead) {
  tmp.write("plain", "");
  env["DLR_DRIVE_A"] = tmp.dir;
  env["DLR_DRIVE_E"] = tmp.path("gone");
  env["DLR_DRIVE_F"] = tmp.path("plain");
  struct Case {
    std::string name;
    DriveState state;
  };
  // X.DIR need not exist, since the directory is what is judged. E is mapped to a missing folder
  // and F to a plain file, and both are critical errors; B is not mapped at all. A missing folder
  // on C falls back to the current directory and so is ready.
  for (const Case& c : std::vector<Case>{
           {"A:\\X.DIR", DriveState::Ready},
           {"a:", DriveState::Ready},
           {"B:\\X.DIR", DriveState::NoSuchDrive},
           {"E:\\X.DIR", DriveState::CriticalError},
           {"F:X.DIR", DriveState::CriticalError},
           {"X.DIR", DriveState::Ready},
           {"C:\\NO\\SUCH\\DIR\\X.DIR", DriveState::Ready},
           {tmp.path("X.DIR"), DriveState::Ready},
       }) {
    EXPECT_EQ(files->drivestate(c.name), c.state) << c.name;
    EXPECT_EQ(files->readdirectory(c.name), c.state == DriveState::Ready) << c.name;
  }
}

TEST_F(HostFilesTest, DiskResetFlushesOpenWriteStreams) {
  auto s = files->open(tmp.path("OPEN.TXT"), OpenMode::WriteText);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->puttext("line\n"));
  // The file exists by now, but its line is still in the stream's buffer.
  EXPECT_EQ(tmp.read("OPEN.TXT"), "");
  files->diskreset();
  EXPECT_EQ(tmp.read("OPEN.TXT"), "line\r\n");
  EXPECT_TRUE(s->close());
  // The close took the stream off the list that the reset walks, so nothing is flushed through it
  // again.
  files->diskreset();  // a closed stream is no longer known
}

TEST(FakeFiles, WriteLimitAndDriveOverridesApplyToEveryPath) {
  // FakeFiles itself, over the real layer and the real disk.
  FakeHost host;
  TempDir tmp;
  host.disk.writelimit = 3;
  // Starts out true so that the check below proves createnew cleared it.
  bool existed = true;
  auto s = host.disk.createnew(tmp.path("T.DIR"), nullptr, existed);
  ASSERT_TRUE(s);
  EXPECT_FALSE(existed);
  // Three of the four bytes fit under the limit. The failure then sticks: sync and close report it
  // too, although the real file took all it was passed.
  EXPECT_EQ(s->write("abcd", 4), 3u);
  EXPECT_TRUE(s->error());
  EXPECT_FALSE(s->sync());
  EXPECT_FALSE(s->close());
  host.disk.drives['A'] = DriveState::CriticalError;
  EXPECT_FALSE(host.disk.readdirectory("A:X"));
  EXPECT_EQ(host.disk.drivestate("a:X"), DriveState::CriticalError);
  host.disk.failrename = true;
  EXPECT_FALSE(host.disk.renamepath(tmp.path("T.DIR"), tmp.path("U.DIR")));
  host.disk.nolinks = true;
  EXPECT_EQ(host.disk.linkpath(tmp.path("T.DIR"), tmp.path("U.DIR")), LinkResult::Unsupported);
  // The three bytes are on the disk under the old name, so the refused rename moved nothing.
  EXPECT_EQ(tmp.read("T.DIR"), "abc");
}

}  // namespace
}  // namespace dlr
