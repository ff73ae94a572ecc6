// The DLRJOIN merge on two hostile input streams and hostile answers: it
// ends with a status, and a merge that reports success wrote a database
// that reads back whole with the summed counts.
#include <string>

#include "common/catalogue/records.h"
#include "common/platform/memorystream.h"
#include "dlrjoin/merge.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

/// Reads a whole database; false when any record is missing.
bool readable(const std::string& bytes, DatabaseHeader& h) {
  MemoryStream in(bytes);
  if (readheader(h, in) != HeaderStatus::Ok) return false;
  DiskRecord d;
  SubdirRecord s;
  FileRecord f;
  for (uint32_t i = 0; i < h.numDisks; ++i)
    if (!readdisk(d, in)) return false;
  for (uint32_t i = 0; i < h.numSubdirs; ++i)
    if (!readsubdir(s, in)) return false;
  for (uint32_t i = 0; i < h.numFiles; ++i)
    if (!readfile(f, h.release1(), in)) return false;
  return true;
}

}  // namespace
}  // namespace dlr

/// Input: the first database, the second, then the keys typed for the two
/// common categories.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  std::vector<std::string> parts = fuzz::splitparts(data, size, 3);
  MemoryHost host;
  host.memfiles.put("ONE.DIR", parts[0]);
  host.memfiles.put("TWO.DIR", parts[1]);
  host.keys.script = "ONE.DIR\rTWO.DIR\rOUT.DIR\r" + parts[2];
  ScreenSettings settings;
  Console con(host, settings, ConsoleForm::Early);
  int status;
  try {
    status = runjoin(con);
  } catch (const FakeExit&) {
    return 0;
  }
  fuzz::check(status == 0 || status == 1, "exit status 0 or 1");
  if (status != 0) return 0;

  DatabaseHeader one, two, merged;
  std::optional<std::string> out = host.memfiles.content("OUT.DIR");
  fuzz::check(out.has_value(), "a merge that succeeded left its output");
  fuzz::check(readable(parts[0], one) && readable(parts[1], two),
              "a merge succeeds only on whole inputs");
  fuzz::check(readable(*out, merged), "the merged file reads back whole");
  fuzz::check(merged.numDisks == one.numDisks + two.numDisks, "disks summed");
  fuzz::check(merged.numSubdirs == one.numSubdirs + two.numSubdirs - 1, "subdirectories summed");
  fuzz::check(merged.numFiles == one.numFiles + two.numFiles, "files summed");
  return 0;
}
