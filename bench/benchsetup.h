// What every benchmark shares: the catalogue sizes it runs at, the figures
// it reports besides its time (the cost per file or line, which stays flat
// when the cost grows linearly, and the complexity fit over the sizes), and
// the catalogue loaded as DLRLIST and DLRNOTES hold it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/inputs.h"
#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/console/console.h"
#include "tests/support/benchhost.h"

namespace dlr {

/// Files (and disks) of the catalogues: small, medium and the most the
/// tables can hold.
void benchsizes(benchmark::internal::Benchmark* b);

/// Reports the time per unit (file, line) for n units, and n for the
/// complexity fit.
void perunit(benchmark::State& state, const char* unit, int64_t n);

/// The shape of the catalogue a benchmark of the sizes runs on.
BenchShape shapeof(const benchmark::State& state);

/// Allocates the catalogue tables for the shape (once) and loads the
/// catalogue file at that host path, as G does. False with *error set
/// unless the whole catalogue loaded.
bool loadbench(BenchHost& host, Console& con, Catalogue& cat, Loader& loader,
               const BenchShape& shape, const std::string& path, std::string* error);

/// Loads the inputs' catalogue of the shape; tells the state when it fails.
bool preparebench(benchmark::State& state, BenchInputs& inputs, BenchHost& host, Console& con,
                  Catalogue& cat, Loader& loader, const BenchShape& shape);

/// A benchmark's catalogue of its size, loaded (ok false, the state told,
/// when it could not be), with the host, configuration and console around
/// it.
struct LoadedBench {
  LoadedBench(benchmark::State& state, BenchInputs& inputs)
      : shape(shapeof(state)), ok(preparebench(state, inputs, host, con, cat, loader, shape)) {}
  BenchShape shape;
  BenchHost host;
  Config cfg;
  Console con{host, cfg};
  Catalogue cat;
  Loader loader;
  bool ok;
};

/// The benchmark groups, registered by main with the run's inputs.
void registerframebenchmarks();
void registerloadbenchmarks(BenchInputs& inputs);
void registerselectbenchmarks(BenchInputs& inputs);
void registerreportbenchmarks(BenchInputs& inputs);
void registernotesbenchmarks(BenchInputs& inputs);
void registerjoinbenchmarks(BenchInputs& inputs);
void registerscanbenchmarks(BenchInputs& inputs);
void registershortnamebenchmarks(BenchInputs& inputs);
void registerfindbenchmarks(BenchInputs& inputs);

}  // namespace dlr
