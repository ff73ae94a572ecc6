// Getting a file back, with the programs on pipes as a shell runs them:
// disks catalogued by DLRSCAN from images made by mtools (a subdirectory, a
// fragmented file, an .ARC file), a folder and zips; files found by DLRFIND
// and extracted, each compared with what mcopy gets out of the same image;
// then a moved image, a changed image, a catalogue without sources and a
// DLRJOIN of two catalogues with sources.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/e2e/piped.h"
#include "tests/support/diskimages.h"
#include "tests/support/fakehost.h"

namespace dlr::e2e {
namespace {

using images::q;
namespace fs = std::filesystem;

class GetBack : public ::testing::Test {
 protected:
  GetBack() {
    images::makefile(dir.dir, "README.TXT", 6, "1988-03-27 14:05:10");
    images::makefile(dir.dir, "SMALL.DAT", 600, "1987-05-06 07:08:10");
    images::makefile(dir.dir, "BIG.DAT", 9000, "1988-02-29 18:30:44");
    images::makefile(dir.dir, "LETTER.DOC", 5000, "1986-01-02 03:04:06");
    images::makefile(dir.dir, "MEMBER.TXT", 700, "1986-01-02 03:04:06");
    images::makefile(dir.dir, "OTHER.TXT", 70, "1986-01-02 03:04:06");
    images::sh(dir.dir, "arc asw T.ARC MEMBER.TXT OTHER.TXT >/dev/null");
  }

  /// A 1.44M floppy: README.TXT in the root, SMALL.DAT and T.ARC in SUB,
  /// BIG.DAT fragmented around SUB's files.
  void floppy(const std::string& name, const std::string& label) {
    const std::string i = "-i " + q(name);
    images::sh(dir.dir, "mformat -C -f 1440 -v " + label + " " + i + " :: && mcopy -m " + i +
                            " README.TXT SMALL.DAT :: && mmd " + i + " ::SUB && mcopy -m " + i +
                            " SMALL.DAT T.ARC ::SUB && mdel " + i + " ::SMALL.DAT && mcopy -m " +
                            i + " BIG.DAT ::");
    EXPECT_NE(images::sh(dir.dir, "mshowfat " + i + " ::BIG.DAT").find("> <"), std::string::npos);
  }

  PipedRun run(const std::string& program, const std::vector<std::string>& args,
               std::string_view input = {}) {
    Launch how;
    how.program = program;
    how.args = args;
    how.dir = dir.dir;
    // DOS times are local times: the test's own are UTC.
    how.env.emplace_back("TZ", "UTC0");
    how.env.emplace_back("DLRICNF", "DISKLORE.CNF");
    PipedRun r = runpiped(how, 20000, input);
    EXPECT_TRUE(r.end.ended && r.end.exited) << program << "\n" << r.err;
    return r;
  }
  int scan(const std::vector<std::string>& args) {
    PipedRun r = run(DLR_DLRSCAN, args);
    EXPECT_EQ(r.err, "");
    return r.end.status;
  }
  PipedRun find(const std::vector<std::string>& args) { return run(DLR_DLRFIND, args); }

  /// Every file below the folder by its path there, with its bytes.
  std::map<std::string, std::string> extracted(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir.path(folder))) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path(folder)))
      if (e.is_regular_file())
        files[e.path().string().substr(dir.path(folder).size() + 1)] =
            images::readbytes(e.path().string());
    return files;
  }

  /// What mcopy gets out of the image for a DOS path ("::SUB/SMALL.DAT").
  std::string mcopy(const std::string& image, const std::string& dos) {
    images::sh(dir.dir, "rm -f mcopy.out && mcopy -n -i " + q(image) + " " + q(dos) + " mcopy.out");
    return images::readbytes(dir.path("mcopy.out"));
  }

  /// The modification time of a file, in seconds since 1970.
  int64_t mtime(const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(dir.path(name).c_str(), &st), 0) << name;
    return st.st_mtime;
  }

  TempDir dir;
};

TEST_F(GetBack, FilesFoundComeOutOfImagesFoldersAndZipsAsMcopyGetsThem) {
  floppy("games07.img", "GAMES07");
  images::sh(dir.dir,
             "mformat -C -f 720 -v ONE -i one.img :: && mcopy -m -i one.img LETTER.DOC :: && "
             "mformat -C -f 360 -v TWO -i two.img :: && mcopy -m -i two.img README.TXT :: && "
             "zip -q pair.zip one.img two.img && mkdir -p fold/docs zipped/inner && "
             "cp -p README.TXT fold && cp -p LETTER.DOC fold/docs && cp -p BIG.DAT zipped/inner && "
             "cd zipped && zip -qr ../zipped.zip inner");
  ASSERT_EQ(scan({"-c", "CAT.DIR", "games07.img", "fold", "pair.zip", "zipped.zip"}), 0);

  PipedRun r = find({"-c", "CAT.DIR", "--extract", "out", "*.*"});
  EXPECT_EQ(r.end.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Both members of T.ARC were found too: its .ARC file comes out once.
  EXPECT_NE(r.out.find("\tMEMBER.TXT\t700\t01/02/86\t03:04:06\tT.ARC\t"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\tOTHER.TXT\t70\t01/02/86\t03:04:06\tT.ARC\t"), std::string::npos) << r.out;
  const std::map<std::string, std::string> got = extracted("out");
  images::sh(dir.dir, "unzip -q pair.zip one.img two.img -d fromzip");
  const std::map<std::string, std::string> want = {
      {"GAMES07/README.TXT", mcopy("games07.img", "::README.TXT")},
      {"GAMES07/BIG.DAT", mcopy("games07.img", "::BIG.DAT")},
      {"GAMES07/SUB/SMALL.DAT", mcopy("games07.img", "::SUB/SMALL.DAT")},
      {"GAMES07/SUB/T.ARC", mcopy("games07.img", "::SUB/T.ARC")},
      {"FOLD/README.TXT", images::readbytes(dir.path("README.TXT"))},
      {"FOLD/DOCS/LETTER.DOC", images::readbytes(dir.path("LETTER.DOC"))},
      {"ONE/LETTER.DOC", mcopy("fromzip/one.img", "::LETTER.DOC")},
      {"TWO/README.TXT", mcopy("fromzip/two.img", "::README.TXT")},
      {"ZIPPED/INNER/BIG.DAT", images::readbytes(dir.path("BIG.DAT"))},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(want.at("GAMES07/BIG.DAT"), images::readbytes(dir.path("BIG.DAT")));
  // Each with its DOS date and time.
  EXPECT_EQ(mtime("out/GAMES07/BIG.DAT"), mtime("BIG.DAT"));
  EXPECT_EQ(mtime("out/GAMES07/SUB/SMALL.DAT"), mtime("SMALL.DAT"));
  EXPECT_EQ(mtime("out/ONE/LETTER.DOC"), mtime("LETTER.DOC"));

  // Again into the same folder: nothing is written over.
  images::writebytes(dir.path("out/GAMES07/README.TXT"), "mine");
  r = find({"-c", "CAT.DIR", "--extract", "out", "README.TXT"});
  EXPECT_EQ(r.end.status, 2);
  EXPECT_EQ(r.err,
            "dlrfind: out/GAMES07/README.TXT: exists; not written over\n"
            "dlrfind: out/FOLD/README.TXT: exists; not written over\n"
            "dlrfind: out/TWO/README.TXT: exists; not written over\n");
  EXPECT_EQ(images::readbytes(dir.path("out/GAMES07/README.TXT")), "mine");
}

// A source that moved is gone; one that changed is refused unless
// --force; a disk catalogued without sources has none; the others' files
// still come out, and the status tells that something did not.
TEST_F(GetBack, MovedAndChangedSourcesAndDisksWithoutOneAreTold) {
  floppy("games07.img", "GAMES07");
  images::sh(dir.dir,
             "mformat -C -f 360 -v TWO -i two.img :: && mcopy -m -i two.img README.TXT ::");
  ASSERT_EQ(scan({"-c", "CAT.DIR", "games07.img", "two.img"}), 0);
  const std::string games = fs::canonical(dir.path("games07.img")).string();

  fs::rename(dir.path("games07.img"), dir.path("moved.img"));
  PipedRun r = find({"-c", "CAT.DIR", "--extract", "out", "README.TXT", "BIG.DAT"});
  EXPECT_EQ(r.end.status, 2);
  EXPECT_EQ(r.err, "dlrfind: " + games +
                       ": gone (GAMES07 was catalogued from it); 2 files not extracted\n");
  EXPECT_EQ(extracted("out"), (std::map<std::string, std::string>{
                                  {"TWO/README.TXT", images::readbytes(dir.path("README.TXT"))}}));

  fs::rename(dir.path("moved.img"), dir.path("games07.img"));
  images::sh(dir.dir, "mattrib -i games07.img +r ::BIG.DAT");
  r = find({"-c", "CAT.DIR", "--extract", "out2", "--disk", "GAMES07", "BIG.DAT"});
  EXPECT_EQ(r.end.status, 2);
  EXPECT_EQ(r.err, "dlrfind: " + games +
                       ": changed since GAMES07 was catalogued from it (its time and its "
                       "directories); 1 file not extracted (--force extracts it all the same)\n");
  EXPECT_TRUE(extracted("out2").empty());
  r = find({"-c", "CAT.DIR", "--extract", "out2", "--force", "BIG.DAT"});
  EXPECT_EQ(r.end.status, 0) << r.err;
  EXPECT_EQ(
      extracted("out2"),
      (std::map<std::string, std::string>{{"GAMES07/BIG.DAT", mcopy("games07.img", "::BIG.DAT")}}));

  // The same catalogue without its sources file: found, never extracted.
  fs::copy_file(dir.path("CAT.DIR"), dir.path("DOS.DIR"));
  r = find({"-c", "DOS.DIR", "--source", "--extract", "out3", "README.TXT"});
  EXPECT_EQ(r.end.status, 2);
  EXPECT_EQ(r.out,
            "GAMES07\tRoot\tREADME.TXT\t6\t03/27/88\t14:05:10\t\t\t\t\n"
            "TWO\tRoot\tREADME.TXT\t6\t03/27/88\t14:05:10\t\t\t\t\n");
  EXPECT_EQ(
      r.err,
      "dlrfind: GAMES07: no source is known for this disk (it was not catalogued by DLRSCAN with "
      "its sources); 1 file not extracted\n"
      "dlrfind: TWO: no source is known for this disk (it was not catalogued by DLRSCAN with its "
      "sources); 1 file not extracted\n");
  EXPECT_EQ(find({"-c", "DOS.DIR", "README.TXT"}).end.status, 0);
}

// Two catalogues with their sources merged by DLRJOIN: the merged one
// gets the sources of both, and their files come out of it.
TEST_F(GetBack, AMergedCatalogueKeepsTheSourcesOfBoth) {
  floppy("games07.img", "GAMES07");
  images::sh(dir.dir,
             "mformat -C -f 360 -v TWO -i two.img :: && mcopy -m -i two.img LETTER.DOC ::");
  ASSERT_EQ(scan({"-c", "A.DIR", "games07.img"}), 0);
  ASSERT_EQ(scan({"-c", "B.DIR", "two.img"}), 0);
  PipedRun join = run(DLR_DLRJOIN, {}, "a.dir\rb.dir\rboth.dir\r\r\r");
  ASSERT_EQ(join.end.status, 0) << join.out;
  EXPECT_NE(join.out.find("** Done **"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir.path("BOTH.SRC")));

  PipedRun r = find({"-c", "BOTH.DIR", "--source", "--extract", "out", "SMALL.DAT", "LETTER.DOC"});
  EXPECT_EQ(r.end.status, 0) << r.err;
  EXPECT_EQ(r.out, "GAMES07\t\\SUB\tSMALL.DAT\t600\t05/06/87\t07:08:10\t\t\t\t" +
                       fs::canonical(dir.path("games07.img")).string() +
                       "\n"
                       "TWO\tRoot\tLETTER.DOC\t5000\t01/02/86\t03:04:06\t\t\t\t" +
                       fs::canonical(dir.path("two.img")).string() + "\n");
  EXPECT_EQ(extracted("out"),
            (std::map<std::string, std::string>{
                {"GAMES07/SUB/SMALL.DAT", mcopy("games07.img", "::SUB/SMALL.DAT")},
                {"TWO/LETTER.DOC", mcopy("two.img", "::LETTER.DOC")}}));
}

}  // namespace
}  // namespace dlr::e2e
