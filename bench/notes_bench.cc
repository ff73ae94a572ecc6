// DLRNOTES's pass over a comment file of 20000 lines: every line split by
// the DIR listing's columns and looked up in the sorted name index, its
// comment given to every entry of that name (replacing, so that each run
// does the same work).
#include "bench/benchsetup.h"
#include "common/config/config.h"
#include "common/platform/memorystream.h"
#include "dlrnotes/import.h"

namespace dlr {
namespace {

constexpr size_t CommentLines = 20000;

void notesbenchmark(benchmark::State& state, BenchInputs& inputs) {
  const BenchShape shape = shapeof(state);
  BenchHost host;
  Config cfg;
  Console con(host, cfg, ConsoleForm::Early);
  Catalogue cat;
  Loader loader;
  loader.drivecheck.on = false;
  if (!preparebench(state, inputs, host, con, cat, loader, shape)) return;
  SortKeys keys;
  NameIndex index;
  buildnameindex(con, cat, keys, index);
  const std::string comments = benchcomments(shape, CommentLines);
  PassOptions opt;
  opt.fnext = false;
  opt.replace = true;
  uint32_t entries = 0;
  for (auto _ : state) {
    MemoryStream in(comments);
    PassCounts counts = importfile(con, cat, index, in, opt);
    if (counts.inputLines != CommentLines || counts.linesAdded == 0) {
      state.SkipWithError("the comment file was not read whole");
      break;
    }
    entries = counts.entries;
  }
  state.counters["entries"] = entries;
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(CommentLines),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(shape.files);
}

}  // namespace

void registernotesbenchmarks(BenchInputs& inputs) {
  benchsizes(benchmark::RegisterBenchmark("BM_NotesLookup",
                                          [&](benchmark::State& s) { notesbenchmark(s, inputs); }));
}

}  // namespace dlr
