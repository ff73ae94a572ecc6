/*
 * Takes a benchmark from its size argument to a loaded catalogue: the argument becomes a shape,
 * the shape a file among the run's inputs, and that file fills the tables. A failure comes back as
 * false with an error text, which ends up in the benchmark's state as a skip.
 */
#include "bench/benchsetup.h"

#include "common/config/config.h"

namespace dlr {

void benchsizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 4000, int{MaxLimit}}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity();
}

void perunit(benchmark::State& state, const char* unit, int64_t n) {
  state.SetComplexityN(n);
  // Inverting an iteration-invariant rate gives seconds per unit: 1000 files handled in 2 ms show
  // as 2 microseconds each.
  state.counters[std::string("per_") + unit] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

BenchShape shapeof(const benchmark::State& state) {
  return benchshape(static_cast<uint16_t>(state.range(0)));
}

bool loadbench(BenchHost& host, Console& con, Catalogue& cat, Loader& loader,
               const BenchShape& shape, const std::string& path, std::string* error) {
  // The root takes a table entry that the shape does not count, so 125 subdirectories need 126.
  if (!cat.allocated && !allocatecatalogue(cat, host, shape.disks,
                                           static_cast<uint16_t>(shape.subdirs + 1), shape.files)) {
    *error = "no memory for the tables";
    return false;
  }
  cat.fileName = path;
  cat.unsaved = false;
  loader.databaseNameGiven = true;
  loader.drivecheck.on = false;
  getdlr(con, cat, loader);
  // A load that stopped partway shows only in the counts, so they are compared with the shape.
  if (!cat.loaded || cat.numFiles != shape.files || cat.numDisks != shape.disks) {
    *error = "the catalogue did not load whole";
    return false;
  }
  return true;
}

bool preparebench(benchmark::State& state, BenchInputs& inputs, BenchHost& host, Console& con,
                  Catalogue& cat, Loader& loader, const BenchShape& shape) {
  std::string error;
  std::string name = inputs.catalogue(shape, &error);
  if (name.empty() ||
      !loadbench(host, con, cat, loader, shape, inputs.directory() + "/" + name, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

}  // namespace dlr
