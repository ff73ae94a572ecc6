// The folder files are copied out into: folders made on the way, the time
// given, nothing written over, outside the folder or through a symbolic
// link, and a file whole or not there.
#include "common/platform/extractfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/platform/tempfiles.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

namespace fs = std::filesystem;

class ExtractFolderTest : public ::testing::Test {
 protected:
  ExtractFolderTest() {
    std::string error;
    folder = host.extractfolder(dir.path("out"), &error);
    EXPECT_TRUE(folder) << error;
  }

  /// Writes a file of the bytes: the status of begin, else of finish.
  PlaceStatus place(const std::vector<std::string>& folders, const std::string& name,
                    const std::string& bytes,
                    const std::optional<DateTime>& modified = std::nullopt) {
    std::unique_ptr<Stream> out;
    PlaceStatus s = folder->begin(folders, name, out);
    if (s != PlaceStatus::Done) return s;
    out->puttext(bytes);
    return folder->finish(std::move(out), modified);
  }
  /// Every name below the folder, its own included, sorted.
  std::vector<std::string> tree() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.dir))
      names.push_back(e.path().string().substr(dir.dir.size() + 1));
    std::sort(names.begin(), names.end());
    return names;
  }

  // The real extract folder writes real files, folders, links and times.
  TempDir dir;
  FakeCommandHost host;
  std::unique_ptr<ExtractFolder> folder;
};

TEST_F(ExtractFolderTest, FilesGoBelowTheFolderWithTheirTimes) {
  const DateTime when{1988, 3, 27, 14, 5, 8};
  ASSERT_EQ(place({"GAMES07", "UTIL", "SUB"}, "PRIME.COM", "bytes", when), PlaceStatus::Done);
  ASSERT_EQ(place({"GAMES07"}, "README", ""), PlaceStatus::Done);
  EXPECT_EQ(dir.read("out/GAMES07/UTIL/SUB/PRIME.COM"), "bytes");
  EXPECT_EQ(dir.read("out/GAMES07/README"), "");
  struct stat st;
  ASSERT_EQ(stat(dir.path("out/GAMES07/UTIL/SUB/PRIME.COM").c_str(), &st), 0);
  tm local{};
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ((std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, local.tm_sec}),
            (std::vector<int>{1988, 3, 27, 14, 5, 8}));
  EXPECT_EQ(tree(), (std::vector<std::string>{"out", "out/GAMES07", "out/GAMES07/README",
                                              "out/GAMES07/UTIL", "out/GAMES07/UTIL/SUB",
                                              "out/GAMES07/UTIL/SUB/PRIME.COM"}));
  // A folder of that name: its parent must be there.
  std::string error;
  EXPECT_FALSE(host.extractfolder(dir.path("none/out"), &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST_F(ExtractFolderTest, NothingIsWrittenOverOrOutsideOrThroughALink) {
  ASSERT_EQ(place({"V"}, "TAKEN.TXT", "precious"), PlaceStatus::Done);
  EXPECT_EQ(place({"V"}, "TAKEN.TXT", "new"), PlaceStatus::Exists);
  EXPECT_EQ(dir.read("out/V/TAKEN.TXT"), "precious");

  fs::create_directories(dir.path("elsewhere"));
  fs::create_symlink(dir.path("elsewhere"), dir.path("out/V/LINKED"));
  fs::create_symlink(dir.path("elsewhere/none"), dir.path("out/V/DANGLING"));
  dir.write("out/V/AFILE", "x");
  EXPECT_EQ(place({"V", "LINKED"}, "X.COM", "x"), PlaceStatus::NotAFolder);
  EXPECT_EQ(folder->reason(), dir.path("out/V/LINKED"));
  EXPECT_EQ(place({"V", "AFILE"}, "X.COM", "x"), PlaceStatus::NotAFolder);
  EXPECT_EQ(place({"V"}, "DANGLING", "x"), PlaceStatus::Exists);
  EXPECT_EQ(place({"V"}, "LINKED", "x"), PlaceStatus::Exists);
  for (const std::vector<std::string>& folders :
       {std::vector<std::string>{".."}, {"V", "..", ".."}, {"."}, {""}, {"a/b"}})
    EXPECT_EQ(place(folders, "X.COM", "x"), PlaceStatus::CannotCreate) << folders.back();
  for (const char* name : {"..", ".", "", "../X.COM", "a/b"})
    EXPECT_EQ(place({"V"}, name, "x"), PlaceStatus::CannotCreate) << name;
  EXPECT_TRUE(fs::is_empty(dir.path("elsewhere")));
  EXPECT_EQ(tree(),
            (std::vector<std::string>{"elsewhere", "out", "out/V", "out/V/AFILE", "out/V/DANGLING",
                                      "out/V/LINKED", "out/V/TAKEN.TXT"}));
}

// Whole or not at all: a full disk, a name taken while the file was
// written, a file given up; a run killed before it could remove its
// temporary file leaves one that the next file of that name sweeps away.
TEST_F(ExtractFolderTest, AFileIsWholeOrNotThere) {
  host.disk.writelimit = 3;
  EXPECT_EQ(place({"V"}, "FULL.DAT", "too many bytes"), PlaceStatus::WriteFailed);
  EXPECT_EQ(folder->reason(), "write error (full disk?)");
  host.disk.writelimit = SIZE_MAX;
  EXPECT_EQ(tree(), (std::vector<std::string>{"out", "out/V"}));

  std::unique_ptr<Stream> out;
  ASSERT_EQ(folder->begin({"V"}, "RACE.DAT", out), PlaceStatus::Done);
  out->puttext("mine");
  dir.write("out/V/RACE.DAT", "theirs");
  EXPECT_EQ(folder->finish(std::move(out), std::nullopt), PlaceStatus::Exists);
  EXPECT_EQ(dir.read("out/V/RACE.DAT"), "theirs");

  ASSERT_EQ(folder->begin({"V"}, "GIVEN.UP", out), PlaceStatus::Done);
  out->puttext("half");
  folder->abandon();
  out.reset();
  EXPECT_EQ(tree(), (std::vector<std::string>{"out", "out/V", "out/V/RACE.DAT"}));

  // A stale temporary file nobody holds goes; one another run is writing
  // stays.
  dir.write("out/V/" + fs::path(tempnamefor("A.DAT")).string(), "stale");
  std::string error;
  std::unique_ptr<ExtractFolder> other = host.extractfolder(dir.path("out"), &error);
  std::unique_ptr<Stream> held;
  ASSERT_EQ(other->begin({"V"}, "A.DAT", held), PlaceStatus::Done);
  ASSERT_EQ(place({"V"}, "A.DAT", "a"), PlaceStatus::Done);
  EXPECT_EQ(tree().size(), 5u);  // out, V, RACE.DAT, A.DAT and the other run's file
  other->abandon();
  EXPECT_EQ(tree(), (std::vector<std::string>{"out", "out/V", "out/V/A.DAT", "out/V/RACE.DAT"}));
}

}  // namespace
}  // namespace dlr
