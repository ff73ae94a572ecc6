// DLRSCAN: a nearly full 1.44M image read by the FAT reader from memory,
// the same image scanned from a file as a source is, and whole runs that
// add a collection of 160K images to a new catalogue.
#include <filesystem>

#include "bench/benchsetup.h"
#include "bench/floppies.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/disks/fat.h"
#include "dlrscan/scan.h"
#include "tools/diskimage.h"
#include "tools/fixture.h"

namespace dlr {
namespace {

// An empty string means the build failed, with the reason left in *error; both image benchmarks
// test for that before their loops.
std::string floppyimage(std::string* error) { return builddiskimage(fullfloppy(), error); }

// The image is built once, ahead of the loop, so the timing covers the reading and not the
// building. An empty image is reported as an error and the loop is never entered.
void scanmemory(benchmark::State& state) {
  std::string error;
  MemoryImage image(floppyimage(&error));
  if (image.data.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  uint64_t records = 0;
  for (auto _ : state) {
    // Fresh contents in each pass: the counts taken below are then those of one read, not a
    // running sum.
    DiskContents c(MaxLimit, MaxLimit);
    if (!readfatimage(image, c).empty()) {
      state.SkipWithError("the image was not read");
      break;
    }
    // Kept outside the loop because c dies with its pass; the counter shows the last pass's files
    // and subdirectories together.
    records = c.numFiles + c.numSubdirs;
    benchmark::DoNotOptimize(c.files.data());
  }
  state.counters["records"] = static_cast<double>(records);
}

// Writes the floppy image to disk once and then scans it by path, so opening and reading the file
// belongs to the measured time, unlike in scanmemory.
void scanfile(benchmark::State& state, BenchInputs& inputs) {
  std::string error;
  const std::string path = inputs.directory() + "/FLOPPY.IMG";
  std::string bytes = floppyimage(&error);
  if (bytes.empty() || !writefixturefile(path, bytes, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  FakeCommandHost host;
  const DiskContents blank(MaxLimit, MaxLimit);
  for (auto _ : state) {
    SourceDisks disks;
    if (!scansource(host, path, blank, disks).empty()) {
      state.SkipWithError("the image was not read");
      break;
    }
  }
}

/// The images of a collection, written once for the run.
std::vector<std::string> collection(BenchInputs& inputs, int count, std::string* error) {
  std::vector<std::string> paths;
  const std::string dir = inputs.directory() + "/collection";
  std::filesystem::create_directories(dir);
  for (int n = 0; n < count; ++n) {
    const std::string path = dir + "/DISK" + std::to_string(n) + ".IMA";
    // An image already on disk is taken as it stands. The run with 1000 images thus finds DISK0 to
    // DISK99 from the run with 100 and builds the remaining 900.
    if (!std::filesystem::exists(path)) {
      std::string bytes = builddiskimage(benchfloppy(n, 160, 10, 2, 5), error);
      // One failed image gives up the whole list: an empty result is how the caller learns of the
      // failure.
      if (bytes.empty() || !writefixturefile(path, bytes, error)) return {};
    }
    paths.push_back(path);
  }
  return paths;
}

void scancollection(benchmark::State& state, BenchInputs& inputs) {
  const int count = static_cast<int>(state.range(0));
  std::string error;
  std::vector<std::string> args = collection(inputs, count, &error);
  // This test has to come before the options are inserted below, after which args is never empty.
  if (args.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  FakeCommandHost host;
  host.env["DLRICNF"] = inputs.directory() + "/SCAN.CNF";
  // A new catalogue's folder gets a printer definition: written there once.
  host.env["DLRPRINT"] = inputs.directory() + "/DLRPRINT.DEF";
  {
    // The configuration is written through a host and console of its own, gone before the timed
    // runs start. scanmain is pointed to it through DLRICNF in its host's environment.
    FakeHost h;
    Config cfg;
    Console con(h, cfg);
    cfg.maxDisks = cfg.maxSubdirs = cfg.maxFiles = MaxLimit;
    cfg.makeBakFiles = 0;
    putconf(con, cfg, DriveCheck{.on = false}, host.env["DLRICNF"]);
  }
  const std::string cat = inputs.directory() + "/SCANNED.DIR";
  // The options and the catalogue's path go in front of the image paths, giving -q -c SCANNED.DIR
  // DISK0.IMA and so on.
  args.insert(args.begin(), {"-q", "-c", cat});
  for (auto _ : state) {
    // Without the removal the second pass would meet the catalogue of the first instead of
    // starting a new one. The captured output is cleared too, or it would pile up over the passes.
    std::filesystem::remove(cat);
    host.out.data.clear();
    if (scanmain(host, args) != 0) {
      state.SkipWithError(host.err.data.c_str());
      break;
    }
  }
  perunit(state, "image", count);
}

}  // namespace

// The lambdas hold inputs by reference and run later, from RunSpecifiedBenchmarks, so inputs must
// outlive that call.
void registerscanbenchmarks(BenchInputs& inputs) {
  benchmark::RegisterBenchmark("BM_ScanImage144", scanmemory)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ScanImage144File", [&](benchmark::State& s) {
    scanfile(s, inputs);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ScanCollection",
                               [&](benchmark::State& s) { scancollection(s, inputs); })
      ->Arg(100)
      ->Arg(1000)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace dlr
