// DLRJOIN's merge of two catalogues of n files and n disks each, every
// question answered, into an output that discards its bytes.
#include "bench/benchsetup.h"
#include "dlrjoin/merge.h"

namespace dlr {
namespace {

void joinbenchmark(benchmark::State& state, BenchInputs& inputs) {
  const auto n = static_cast<uint16_t>(state.range(0));
  BenchHost host;
  ScreenSettings settings;
  Console con(host, settings, ConsoleForm::Early);
  std::string error;
  // Different seeds: the two inputs share only the odd volume name.
  std::string first = inputs.catalogue(benchshape(n, 1), &error);
  std::string second = first.empty() ? first : inputs.catalogue(benchshape(n, 2), &error);
  if (second.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  host.env["DLR_DRIVE_X"] = inputs.directory();
  const std::string answers = "X:" + first + "\rX:" + second + "\r" + std::string(DiscardName) + "\r\r\r";
  uint64_t bytes = 0;
  for (auto _ : state) {
    host.discarded = 0;
    int status = 1;
    if (!host.answer(answers, [&] { status = runjoin(con); }) || status != 0) {
      state.SkipWithError("the merge failed");
      break;
    }
    bytes = host.discarded;
  }
  state.counters["merged_bytes"] = static_cast<double>(bytes);
  perunit(state, "file", 2 * int64_t{n});
}

}  // namespace

void registerjoinbenchmarks(BenchInputs& inputs) {
  benchmark::RegisterBenchmark("BM_Join", [&](benchmark::State& s) { joinbenchmark(s, inputs); })
      ->Arg(1000)
      ->Arg(4000)
      ->Arg(16000)
      ->Unit(benchmark::kMillisecond)
      ->Complexity();
}

}  // namespace dlr
