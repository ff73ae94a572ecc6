// The folder walker on folders made in the test: entries that cannot be
// read are left out with a note and counted, the rest is catalogued.
#include "common/disks/folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"
#include "tests/support/unprivileged.h"

namespace dlr {
namespace {

namespace fs = std::filesystem;

/// The records of a disk as "\PATH\NAME.EXT" lines, subdirectories as
/// "<DIR> \PATH".
std::vector<std::string> recordsof(const DiskContents& c) {
  std::vector<std::string> out;
  for (const std::string& p : c.paths) out.push_back("<DIR> " + p);
  for (const FileRecord& f : c.files) {
    const FileBlock& b = f.block;
    const std::string name = b.ext().empty() ? b.name() : b.name() + "." + b.ext();
    out.push_back((b.parent() ? c.paths[b.parent() - 1] : "") + "\\" + name);
  }
  return out;
}

class FolderTest : public ::testing::Test {
 protected:
  FolderTest() : top(dir.path("disk")) {
    fs::create_directories(top + "/sub");
    fs::create_directories(top + "/locked/inner");
    images::makefile(top, "readme.txt", 10, "1990-01-01 00:00:00");
    images::makefile(top, "secret.txt", 10, "1990-01-01 00:00:00");
    images::makefile(top, "empty.txt", 0, "1990-01-01 00:00:00");
    images::makefile(top, "sub/ok.txt", 20, "1990-01-01 00:00:00");
    images::makefile(top, "locked/inner/deep.txt", 20, "1990-01-01 00:00:00");
    fs::create_symlink(top + "/nothing", top + "/sub/dangling");
  }

  // A real folder with links and file times, read through the real media: the real disk.
  TempDir dir;
  std::string top;
};

TEST_F(FolderTest, EntriesThatCannotBeReadAreLeftOutAndTheRestCatalogued) {
  struct Case {
    const char* what;
    std::function<void(FakeMedia&)> setup;
    std::vector<std::string> records;
    std::vector<std::string> notes;
  };
  // Each folder before the ones inside it, its files before theirs.
  const std::vector<std::string> all = {
      "<DIR> \\LOCKED", "<DIR> \\LOCKED\\INNER",     "<DIR> \\SUB",  "\\EMPTY.TXT", "\\README.TXT",
      "\\SECRET.TXT",   "\\LOCKED\\INNER\\DEEP.TXT", "\\SUB\\OK.TXT"};
  const std::string dangling = "sub/dangling: left out: No such file or directory";
  const std::vector<Case> table = {
      {"a link to nothing", [](FakeMedia&) {}, all, {dangling}},
      {"a file whose bytes cannot be read",
       [&](FakeMedia& m) { m.unreadable[top + "/secret.txt"] = "Permission denied"; },
       {"<DIR> \\LOCKED", "<DIR> \\LOCKED\\INNER", "<DIR> \\SUB", "\\EMPTY.TXT", "\\README.TXT",
        "\\LOCKED\\INNER\\DEEP.TXT", "\\SUB\\OK.TXT"},
       {"secret.txt: left out: Permission denied", dangling}},
      // An empty file is catalogued from what the folder tells of it.
      {"an empty file that cannot be read",
       [&](FakeMedia& m) { m.unreadable[top + "/empty.txt"] = "Permission denied"; },
       all,
       {dangling}},
      {"a subfolder that cannot be listed",
       [&](FakeMedia& m) { m.unreadable[top + "/locked"] = "Permission denied"; },
       {"<DIR> \\SUB", "\\EMPTY.TXT", "\\README.TXT", "\\SECRET.TXT", "\\SUB\\OK.TXT"},
       {"locked: left out: Permission denied", dangling}},
      {"an entry that cannot be looked at",
       [&](FakeMedia& m) { m.unstattable[top + "/locked/inner/deep.txt"] = "Input/output error"; },
       {"<DIR> \\LOCKED", "<DIR> \\LOCKED\\INNER", "<DIR> \\SUB", "\\EMPTY.TXT", "\\README.TXT",
        "\\SECRET.TXT", "\\SUB\\OK.TXT"},
       {"locked/inner/deep.txt: left out: Input/output error", dangling}},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.what);
    FakeMedia media;
    t.setup(media);
    DiskContents c(100, 100);
    ASSERT_EQ(readfolder(media, top, c), "");
    EXPECT_EQ(recordsof(c), t.records);
    EXPECT_EQ(c.notes, t.notes);
    EXPECT_EQ(c.leftOut, t.notes.size());
  }
  // The folder itself unreadable: nothing to catalogue.
  FakeMedia media;
  media.unreadable[top] = "Permission denied";
  DiskContents c(100, 100);
  EXPECT_EQ(readfolder(media, top, c), "Permission denied");
}

TEST_F(FolderTest, UnreadableModesAreLeftOutForAnOrdinaryUser) {
  // Root reads everything: the walk runs as nobody, who may enter the
  // test's folder but not read the file or list the folder of mode 000.
  fs::permissions(dir.dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(top + "/secret.txt", fs::perms::none);
  fs::permissions(top + "/locked", fs::perms::none);
  std::string why;
  std::optional<std::string> text = rununprivileged(
      [&] {
        std::unique_ptr<Media> media = makehostmedia();
        DiskContents c(100, 100);
        std::string out = readfolder(*media, top, c) + "\n";
        for (const std::string& r : recordsof(c)) out += r + "\n";
        for (const std::string& n : c.notes) out += n + "\n";
        return out + std::to_string(c.leftOut) + "\n";
      },
      top + "/secret.txt", &why);
  fs::permissions(top + "/locked", fs::perms::owner_all);
  if (!text) GTEST_SKIP() << why;
  EXPECT_EQ(*text,
            "\n"
            "<DIR> \\SUB\n\\EMPTY.TXT\n\\README.TXT\n\\SUB\\OK.TXT\n"
            "secret.txt: left out: Permission denied\n"
            "locked: left out: Permission denied\n"
            "sub/dangling: left out: No such file or directory\n"
            "3\n");
}

}  // namespace
}  // namespace dlr
