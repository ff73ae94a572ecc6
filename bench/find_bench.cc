// DLRFIND's work after the load: the query over every file and the output
// of what it found, in each form, to a stream that drops the bytes.
#include "bench/benchsetup.h"
#include "dlrfind/emit.h"
#include "dlrfind/query.h"

namespace dlr {
namespace {

void findbenchmark(benchmark::State& state, BenchInputs& inputs, OutputForm form, bool allFiles) {
  LoadedBench b(state, inputs);
  if (!b.ok) return;
  Query query;
  if (!allFiles) {
    std::string why;
    query.names.push_back(*namepattern("*.COM", &why));
  }
  uint64_t bytes = 0;
  DiscardStream out(bytes);
  for (auto _ : state) {
    std::vector<uint16_t> found = runquery(b.cat, query);
    if (found.empty() || !emitentries(b.cat, b.cfg, found, form, out)) {
      state.SkipWithError("the query found nothing");
      break;
    }
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
  perunit(state, "file", b.shape.files);
}

}  // namespace

void registerfindbenchmarks(BenchInputs& inputs) {
  struct Form {
    const char* name;
    OutputForm form;
    bool allFiles;
  } forms[] = {
      {"BM_FindAllTabs", OutputForm::Tabs, true},  {"BM_FindAllColumns", OutputForm::Columns, true},
      {"BM_FindAllCsv", OutputForm::Csv, true},    {"BM_FindAllJson", OutputForm::Json, true},
      {"BM_FindComTabs", OutputForm::Tabs, false},
  };
  for (const Form& f : forms)
    benchsizes(benchmark::RegisterBenchmark(f.name, [&inputs, f](benchmark::State& s) {
      findbenchmark(s, inputs, f.form, f.allFiles);
    }));
}

}  // namespace dlr
