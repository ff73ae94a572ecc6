// DLRLIST's reports formatted whole to a disk file that discards its
// bytes: the 4-column listing of every file in catalogue order (key 4) and
// the volume list by name with the disk comments (V).
#include "bench/benchsetup.h"
#include "dlrlist/lister.h"
#include "dlrlist/reports.h"

namespace dlr {
namespace {

/// Runs a report on the answers in every iteration and reports its bytes.
void reportbench(benchmark::State& state, BenchInputs& inputs, const char* answers,
                 const std::function<void(Lister&)>& report) {
  const BenchShape shape = shapeof(state);
  BenchHost host;
  Lister l(host);
  if (!preparebench(state, inputs, host, l.con, l.cat, l.loader, shape)) return;
  l.listColumns = 4;
  uint64_t bytes = 0;
  for (auto _ : state) {
    host.discarded = 0;
    if (!host.answer(answers, [&] { report(l); }) || host.discarded == 0) {
      state.SkipWithError("the report did not run to its end");
      break;
    }
    bytes = host.discarded;
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
  perunit(state, "file", shape.files);
}

}  // namespace

void registerreportbenchmarks(BenchInputs& inputs) {
  // All files, unsorted, to a disk file with headers.
  benchsizes(benchmark::RegisterBenchmark("BM_ColumnListing4", [&](benchmark::State& s) {
    reportbench(s, inputs, "\r\rDNUL\rY", [](Lister& l) { columnlisting(l, ListingMode::Files); });
  }));
  // By volume name, with comments, to a disk file with headers.
  benchsizes(benchmark::RegisterBenchmark("BM_VolumeList", [&](benchmark::State& s) {
    reportbench(s, inputs, "0YDNUL\rY", [](Lister& l) { vollist(l, 0); });
  }));
}

}  // namespace dlr
