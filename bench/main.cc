// dlrbench: the benchmarks of the suite on generated catalogues. Takes
// Google Benchmark's options (--benchmark_filter=, --benchmark_format=json).
#include "bench/benchsetup.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dlr::BenchInputs inputs;
  dlr::registerframebenchmarks();
  dlr::registerloadbenchmarks(inputs);
  dlr::registerselectbenchmarks(inputs);
  dlr::registerreportbenchmarks(inputs);
  dlr::registernotesbenchmarks(inputs);
  dlr::registerjoinbenchmarks(inputs);
  dlr::registerscanbenchmarks(inputs);
  dlr::registershortnamebenchmarks(inputs);
  dlr::registerfindbenchmarks(inputs);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
