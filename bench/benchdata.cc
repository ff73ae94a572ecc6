// benchdata DIRECTORY: writes the inputs of the whole-process comparison
// into the directory: IN1.DIR and IN2.DIR (16000 files and disks each, for
// DLRJOIN), SMALL1.DIR and SMALL2.DIR (1000 each, the same merge small),
// LIST.DIR (16379 files and disks, for DLRLIST, DLRFIND and DLRNOTES),
// COMMENTS.TXT (20000 comment lines naming files of LIST.DIR, for
// DLRNOTES), a DISKLORE.CNF whose table limits hold LIST.DIR, and for
// DLRSCAN COLLECTION/DISKn.IMA, 1000 floppy images of 160K, MORE/DISKn.IMA,
// 9000 more (10000 in all, 1.6 GB), FLOPPY.IMG, a nearly full 1.44M one,
// HALF.DIR, a catalogue of 8000 files and disks to add them to, and
// LIMITS2K.CNF, the configuration with limits of 2000.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/catalogues.h"
#include "bench/floppies.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "tests/support/benchhost.h"
#include "tools/diskimage.h"
#include "tools/fixture.h"

namespace {

constexpr uint16_t MergeSize = 16000;
constexpr uint16_t SmallMergeSize = 1000;
constexpr uint16_t HalfSize = 8000;
constexpr int CollectionSize = 1000, LargeCollectionSize = 10000;
constexpr size_t CommentLines = 20000;

bool writeone(const std::string& path, const dlr::BenchShape& shape) {
  std::string error;
  std::string bytes = dlr::benchcatalogue(shape, &error);
  if (bytes.empty() || !dlr::writefixturefile(path, bytes, &error)) {
    std::fprintf(stderr, "benchdata: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: benchdata DIRECTORY\n", stderr);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  if (!writeone(dir + "IN1.DIR", dlr::benchshape(MergeSize, 1)) ||
      !writeone(dir + "IN2.DIR", dlr::benchshape(MergeSize, 2)) ||
      !writeone(dir + "SMALL1.DIR", dlr::benchshape(SmallMergeSize, 1)) ||
      !writeone(dir + "SMALL2.DIR", dlr::benchshape(SmallMergeSize, 2)) ||
      !writeone(dir + "LIST.DIR", dlr::benchshape(dlr::MaxLimit, 3)) ||
      !writeone(dir + "HALF.DIR", dlr::benchshape(HalfSize, 4)))
    return 1;
  const std::string comments = dir + "COMMENTS.TXT";
  if (std::string error; !dlr::writefixturefile(
          comments, dlr::benchcomments(dlr::benchshape(dlr::MaxLimit, 3), CommentLines), &error)) {
    std::fprintf(stderr, "benchdata: %s: %s\n", comments.c_str(), error.c_str());
    return 1;
  }

  {
    std::string error;
    std::string bytes = dlr::builddiskimage(dlr::fullfloppy(), &error);
    if (bytes.empty() || !dlr::writefixturefile(dir + "FLOPPY.IMG", bytes, &error)) {
      std::fprintf(stderr, "benchdata: FLOPPY.IMG: %s\n", error.c_str());
      return 1;
    }
  }

  // The first 1000 in COLLECTION, the other 9000 of the large collection
  // in MORE.
  for (int n = 0; n < LargeCollectionSize; ++n) {
    std::string error;
    const std::string folder = dir + (n < CollectionSize ? "COLLECTION" : "MORE");
    const std::string path = folder + "/DISK" + std::to_string(n) + ".IMA";
    std::string bytes = dlr::builddiskimage(dlr::benchfloppy(n, 160, 10, 2, 5), &error);
    if (n == 0 || n == CollectionSize) std::filesystem::create_directories(folder);
    if (bytes.empty() || !dlr::writefixturefile(path, bytes, &error)) {
      std::fprintf(stderr, "benchdata: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }

  dlr::BenchHost host;
  dlr::Config cfg;
  dlr::Console con(host, cfg);
  for (auto [name, limit] :
       {std::pair<const char*, uint16_t>{"DISKLORE.CNF", dlr::MaxLimit}, {"LIMITS2K.CNF", 2000}}) {
    cfg.maxFiles = cfg.maxDisks = cfg.maxSubdirs = limit;
    const std::string config = dir + name;
    dlr::putconf(con, cfg, dlr::DriveCheck{.on = false}, config);
    if (!host.files().exists(config)) {
      std::fprintf(stderr, "benchdata: cannot write %s\n", config.c_str());
      return 1;
    }
  }
  return 0;
}
