// The configuration file reader on hostile bytes: getconf ends with a
// Config whose limits and screen geometry are usable, and a Config it read
// whole is written and read back to the same file.
#include <string>

#include "common/config/config.h"
#include "common/config/configfile.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

int read(MemoryHost& host, Console& con, Config& cfg, const std::string& name) {
  host.keys.type(fuzz::AnyKeys);
  return getconf(con, cfg, DriveCheck{.on = false}, name);
}

void write(MemoryHost& host, Console& con, Config& cfg, const std::string& name) {
  host.keys.type(fuzz::AnyKeys);
  putconf(con, cfg, DriveCheck{.on = false}, name);
}

void checkusable(const Config& cfg, const Console& con) {
  fuzz::check(cfg.maxSubdirs >= 1, "room for the root");
  fuzz::check(con.screenMode <= ColourScreen, "a screen mode the Console has");
  fuzz::check(con.screenRows >= 1 && con.screenRows <= 50, "a screen height the video buffer has");
  for (const std::string& c : cfg.categories)
    fuzz::check(c.size() <= CategoryLength, "categories fit their buffer");
}

}  // namespace
}  // namespace dlr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryHost host;
  host.memfiles.put("FUZZ.CNF", fuzz::wholeinput(data, size));
  Config cfg;
  Console con(host, cfg);
  try {
    int result = read(host, con, cfg, "FUZZ.CNF");
    checkusable(cfg, con);
    // Whatever was read is shown and written again by the dialog.
    write(host, con, cfg, "ONE.CNF");
    std::optional<std::string> one = host.memfiles.content("ONE.CNF");
    fuzz::check(one.has_value(), "putconf wrote its file");
    if (result != 0) return 0;

    Config again;
    Console con2(host, again);
    fuzz::check(read(host, con2, again, "ONE.CNF") == 0, "a written file reads back whole");
    write(host, con2, again, "TWO.CNF");
    fuzz::check(host.memfiles.content("TWO.CNF") == one,
                "a file read whole is written back the same");
  } catch (const FakeExit&) {
    fuzz::check(false, "getconf and putconf wait for a key at most twice");
  }
  return 0;
}
