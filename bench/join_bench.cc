// DLRJOIN's merge of two catalogues of n files and n disks each, every
// question answered, into an output that discards its bytes; on its own,
// the merge's duplicate check of the 2n volume names, on those names and on
// n names each met twice (every one reported, so all are sorted); and the
// sort on names in organ-pipe order (ascending, then the same descending),
// which a plain middle-element pivot takes in quadratic time.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/benchsetup.h"
#include "common/config/config.h"
#include "dlrjoin/hugesort.h"
#include "dlrjoin/merge.h"
#include "dlrjoin/volumenames.h"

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
  const std::string answers =
      "X:" + first + "\rX:" + second + "\r" + std::string(DiscardName) + "\r\r\r";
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

/// The volume-name table as the merge builds it: one zero-terminated name
/// per slot, the slots zero-filled.
constexpr size_t NameSlot = VolumeNameLength + 1;

int comparenames(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void sortnames(benchmark::State& state, const std::vector<char>& table) {
  std::vector<char> work;
  ScreenSettings settings;
  BenchHost host;
  Console con(host, settings, ConsoleForm::Early);
  for (auto _ : state) {
    work = table;
    hugesort(con, work.data(), work.size() / NameSlot, NameSlot, comparenames);
  }
  for (size_t k = 1; k < work.size() / NameSlot; ++k)
    if (comparenames(&work[(k - 1) * NameSlot], &work[k * NameSlot]) > 0) {
      state.SkipWithError("the names were not sorted");
      break;
    }
  perunit(state, "name", static_cast<int64_t>(work.size() / NameSlot));
}

void duplicatecheck(benchmark::State& state, const std::vector<std::string>& names) {
  ScreenSettings settings;
  BenchHost host;
  Console con(host, settings, ConsoleForm::Early);
  size_t reported = 0;
  for (auto _ : state) {
    VolumeNameCheck check;
    if (!check.reserve(names.size())) {
      state.SkipWithError("out of memory");
      return;
    }
    for (const std::string& n : names) check.add(n);
    reported = check.duplicates(con).size() / NameSlot;
  }
  state.counters["reported"] = static_cast<double>(reported);
  perunit(state, "name", static_cast<int64_t>(names.size()));
}

void namecheck(benchmark::State& state, BenchInputs& inputs, bool allTwice) {
  const auto n = static_cast<uint16_t>(state.range(0));
  std::vector<std::string> names;
  for (uint32_t seed : {1u, 2u}) {
    BenchHost host;
    Config cfg;
    Console con(host, cfg);
    Catalogue cat;
    Loader loader;
    if (!preparebench(state, inputs, host, con, cat, loader, benchshape(n, allTwice ? 1 : seed)))
      return;
    for (uint16_t d = 0; d < cat.numDisks; ++d) names.push_back(cat.disks[d].name);
  }
  duplicatecheck(state, names);
}

void organpipe(benchmark::State& state) {
  const size_t names = 2 * static_cast<size_t>(state.range(0));
  std::vector<char> table(names * NameSlot, 0);
  for (size_t k = 0; k < names; ++k) {
    unsigned rank = static_cast<unsigned>(k < names / 2 ? k : names - 1 - k) % 10000000;
    std::snprintf(&table[k * NameSlot], NameSlot, "DISK%07u", rank);
  }
  sortnames(state, table);
}

}  // namespace

void registerjoinbenchmarks(BenchInputs& inputs) {
  benchmark::RegisterBenchmark("BM_Join", [&](benchmark::State& s) { joinbenchmark(s, inputs); })
      ->Arg(1000)
      ->Arg(4000)
      ->Arg(16000)
      ->Unit(benchmark::kMillisecond)
      ->Complexity();
  for (auto* b :
       {benchmark::RegisterBenchmark("BM_JoinDuplicateCheck",
                                     [&](benchmark::State& s) { namecheck(s, inputs, false); }),
        benchmark::RegisterBenchmark("BM_JoinDuplicateCheckAllTwice",
                                     [&](benchmark::State& s) { namecheck(s, inputs, true); }),
        benchmark::RegisterBenchmark("BM_JoinNameSortOrganPipe", organpipe)})
    b->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
}

}  // namespace dlr
