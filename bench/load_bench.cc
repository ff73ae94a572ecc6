// Loading a catalogue (DLRLIST's G, DLRNOTES's start): the old catalogue
// released and the whole file read into the tables.
#include "bench/benchsetup.h"
#include "common/config/config.h"

namespace dlr {
namespace {

void loadbenchmark(benchmark::State& state, BenchInputs& inputs) {
  const BenchShape shape = shapeof(state);
  BenchHost host;
  Config cfg;
  Console con(host, cfg);
  Catalogue cat;
  Loader loader;
  std::string error;
  std::string path = inputs.directory() + "/" + inputs.catalogue(shape, &error);
  for (auto _ : state) {
    if (!loadbench(host, con, cat, loader, shape, path, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  perunit(state, "file", shape.files);
}

}  // namespace

void registerloadbenchmarks(BenchInputs& inputs) {
  benchsizes(benchmark::RegisterBenchmark("BM_Load",
                                          [&](benchmark::State& s) { loadbenchmark(s, inputs); }));
}

}  // namespace dlr
