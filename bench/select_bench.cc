// The selection of every file (RETURN at the option question) and the two
// sorts a listing most often asks for: disk, subdirectory, name and
// extension, and newest first.
#include <numeric>

#include "bench/benchsetup.h"
#include "common/config/config.h"
#include "common/select/fileselect.h"
#include "common/select/sort.h"

namespace dlr {
namespace {

void selectall(benchmark::State& state, BenchInputs& inputs) {
  LoadedBench b(state, inputs);
  Selection sel;
  for (auto _ : state) {
    int result = 1;
    if (!b.host.answer("\r",
                       [&] { result = selectfiles(b.con, b.cat, b.cfg.exceptions, sel, 0); }) ||
        result != 0 || b.cat.workCount != b.cat.numFiles) {
      state.SkipWithError("the selection did not take every file");
      break;
    }
  }
  perunit(state, "file", b.shape.files);
}

/// Sorts the whole catalogue, from catalogue order each time, by the keys
/// typed as the answer.
void sortall(benchmark::State& state, BenchInputs& inputs, const char* answer) {
  LoadedBench b(state, inputs);
  SortKeys keys;
  b.cat.workCount = b.cat.numFiles;
  for (auto _ : state) {
    std::iota(b.cat.workList.begin(), b.cat.workList.begin() + b.cat.workCount, uint16_t{0});
    int result = 1;
    if (!b.host.answer(answer, [&] { result = sortfiles(b.con, b.cat, keys, 0); }) || result != 0) {
      state.SkipWithError("the sort was refused");
      break;
    }
  }
  perunit(state, "file", b.shape.files);
}

}  // namespace

void registerselectbenchmarks(BenchInputs& inputs) {
  benchsizes(benchmark::RegisterBenchmark("BM_SelectAll",
                                          [&](benchmark::State& s) { selectall(s, inputs); }));
  benchsizes(benchmark::RegisterBenchmark(
      "BM_SortDiskDirNameExt", [&](benchmark::State& s) { sortall(s, inputs, "3,4,1,2\r"); }));
  benchsizes(benchmark::RegisterBenchmark(
      "BM_SortNewestFirst", [&](benchmark::State& s) { sortall(s, inputs, "-6\r"); }));
}

}  // namespace dlr
