// DLRSCAN's short names for a folder whose long names share one stem
// (file00000.dat, file00001.dat, ...): the names alone, and a whole folder
// of such empty files read from the disk. The time per name stays flat as
// the folder grows.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/benchsetup.h"
#include "common/disks/folder.h"
#include "common/disks/shortnames.h"

namespace dlr {
namespace {

std::vector<std::string> stemnames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char n[24];
    std::snprintf(n, sizeof n, "file%05d.dat", i);
    names.push_back(n);
  }
  return names;
}

void names(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> input = stemnames(count);
  for (auto _ : state) {
    std::vector<ShortName> dos = shortnames(input);
    benchmark::DoNotOptimize(dos.data());
  }
  perunit(state, "name", count);
}

void folder(benchmark::State& state, BenchInputs& inputs) {
  const int count = static_cast<int>(state.range(0));
  const std::string dir = inputs.directory() + "/stem" + std::to_string(count);
  std::filesystem::create_directories(dir);
  for (const std::string& n : stemnames(count))
    if (!std::filesystem::exists(dir + "/" + n)) std::ofstream(dir + "/" + n).close();
  std::unique_ptr<Media> media = makehostmedia();
  for (auto _ : state) {
    DiskContents c(MaxLimit, MaxLimit);
    if (std::string e = readfolder(*media, dir, c);
        !e.empty() || c.numFiles != static_cast<uint64_t>(count)) {
      state.SkipWithError(e.empty() ? "not every file was read" : e.c_str());
      break;
    }
  }
  perunit(state, "name", count);
}

}  // namespace

void registershortnamebenchmarks(BenchInputs& inputs) {
  benchmark::RegisterBenchmark("BM_ShortNamesOneStem", names)
      ->Arg(10000)
      ->Arg(20000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScanFolderOneStem",
                               [&](benchmark::State& s) { folder(s, inputs); })
      ->Arg(10000)
      ->Arg(20000)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace dlr
