// The in-memory file system the selection, crash and fuzz tests run on
// resolves names as the host's file layer does and keeps the text modes.
#include "tests/support/memoryfiles.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

std::string slurp(Files& files, const std::string& name, OpenMode mode) {
  std::unique_ptr<Stream> in = files.open(name, mode);
  if (!in) return "<none>";
  std::string out;
  for (int c; (c = in->getbyte()) >= 0;) out += static_cast<char>(c);
  return out;
}

TEST(MemoryFiles, NamesResolveWithoutRegardToCaseAndDrivesAreFoldersTheTestMade) {
  MemoryFiles fs;
  fs.put("Sub/Cat.Dir", "bytes");
  // X: is the one drive given a folder. With no "/C:" made, "c:" means the current folder, and Q:
  // resolves to no path.
  fs.putdirectory("/X:");
  struct Case {
    std::string name;
    std::optional<std::string> path;
  } cases[] = {
      {"SUB\\CAT.DIR", "Sub/Cat.Dir"}, {"c:sub/cat.dir", "Sub/Cat.Dir"},
      {"SUB\\NEW.DIR", "Sub/NEW.DIR"},  // a new name keeps its case
      {"x:out.txt", "/X:/out.txt"},    {"Q:OUT.TXT", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fs.hostpath(c.name), c.path) << c.name;
  EXPECT_EQ(fs.content("sub\\cat.dir"), "bytes");
  EXPECT_EQ(fs.drivestate("Q:X"), DriveState::NoSuchDrive);
  EXPECT_EQ(fs.drivestate("x:X"), DriveState::Ready);
  EXPECT_EQ(fs.drivestate("C:\\X"), DriveState::Ready);
  EXPECT_FALSE(fs.open("Q:OUT.TXT", OpenMode::WriteBinary));
  EXPECT_FALSE(fs.open("NONE\\OUT.TXT", OpenMode::WriteBinary));  // no such folder
}

TEST(MemoryFiles, DriveStatesSetByTheTestStandOverTheFolders) {
  MemoryFiles fs;
  // A name without a letter counts as on C:, so this state answers for "X.DIR" below. R: has
  // neither a state nor a folder.
  fs.drives['C'] = DriveState::CriticalError;
  fs.drives['Q'] = DriveState::Ready;
  EXPECT_EQ(fs.drivestate("X.DIR"), DriveState::CriticalError);
  EXPECT_FALSE(fs.readdirectory("C:\\"));
  EXPECT_EQ(fs.drivestate("q:X.DIR"), DriveState::Ready);
  EXPECT_EQ(fs.drivestate("R:X.DIR"), DriveState::NoSuchDrive);
  fs.diskreset();
  EXPECT_EQ(fs.resets, 1);
}

TEST(MemoryFiles, MemoryDirIsAFolderOfItsOwn) {
  MemoryFiles fs;
  MemoryDir dir(fs, "/D:");
  dir.write("B.TXT", "b");
  // The stream is a temporary that dies at the end of this statement, but the empty file it
  // created stays for names() to list.
  EXPECT_TRUE(fs.open("d:a.txt", OpenMode::WriteBinary));
  // Sorted by byte, so the capital B (0x42) comes before the small a (0x61).
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"B.TXT", "a.txt"}));
  EXPECT_EQ(dir.read("B.TXT"), "b");
  EXPECT_EQ(fs.content("D:b.txt"), "b");
  EXPECT_EQ(dir.read("NONE"), std::nullopt);
  // The target is relative to the link's own folder, so the write below must land in
  // /D:/sub/T.TXT.
  fs.putlink("/D:/L.TXT", "sub/T.TXT");  // written through, as a real write is
  fs.putdirectory("/D:/sub");
  dir.write("L.TXT", "t");
  EXPECT_EQ(fs.content("D:sub/T.TXT"), "t");
  // Still a link: the write went to its target and did not replace the name.
  EXPECT_TRUE(fs.readsymlink("/D:/L.TXT"));
}

TEST(MemoryFiles, WritesCountAgainstTheLimitOfAllStreams) {
  MemoryFiles fs;
  // One budget for both streams: a's three bytes leave two, so b takes "de" of "def" and its close
  // reports the loss, while a still closes well.
  fs.writelimit = 5;
  std::unique_ptr<Stream> a = fs.open("A.TXT", OpenMode::WriteBinary);
  bool existed = false;
  std::unique_ptr<Stream> b = fs.createnew("B.TXT", nullptr, existed);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->write("abc", 3), 3u);
  EXPECT_EQ(b->write("def", 3), 2u);
  EXPECT_FALSE(b->close());
  EXPECT_TRUE(a->close());
  EXPECT_EQ(fs.written, 5u);
  EXPECT_EQ(fs.content("B.TXT"), "de");
}

TEST(MemoryFiles, RefusedRenamesLeaveEveryName) {
  MemoryFiles fs;
  fs.put("A", "a");
  fs.put("B", "b");
  fs.failrename = true;
  EXPECT_FALSE(fs.rename("A", "C"));
  EXPECT_FALSE(fs.renamepath("A", "B"));
  // B exists, yet the answer is Failed: the refusal is reported, not the taken name.
  EXPECT_EQ(fs.renamenew("A", "B"), LinkResult::Failed);
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{{"A", "a"}, {"B", "b"}}));
}

TEST(MemoryFiles, TextModesWriteCrLfAppendAndReadBack) {
  MemoryFiles fs;
  // The first pass creates the file and the second appends to it, hence the line twice in the
  // content below.
  for (OpenMode mode : {OpenMode::WriteText, OpenMode::AppendText}) {
    std::unique_ptr<Stream> out = fs.open("R.TXT", mode);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->puttext("line\n"));
    EXPECT_TRUE(out->close());
  }
  EXPECT_EQ(fs.content("R.TXT"), "line\r\nline\r\n");
  // The literal is split because a hex escape takes every hex digit after it: "\x1ac" would be
  // read as one escape. As text the file ends at the 0x1A, and as binary the "c" after it is read
  // too.
  fs.put("IN.TXT",
         "a\r\nb\x1a"
         "c");
  EXPECT_EQ(slurp(fs, "in.txt", OpenMode::ReadText), "a\nb");
  EXPECT_EQ(slurp(fs, "in.txt", OpenMode::ReadBinary),
            "a\r\nb\x1a"
            "c");
}

}  // namespace
}  // namespace dlr
