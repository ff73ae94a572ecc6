// DLRLIST as a whole on a hostile catalogue and hostile keys: start-up
// loads the catalogue named on the command line, then the keys drive the
// menu and every report it starts (listings, covers, the backup check,
// labels, the volume list) to the screen, the printer and files, until the
// keys run out.
#include <string>

#include "common/config/configfile.h"
#include "dlrlist/menu.h"
#include "dlrlist/startup.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

/// Tables large enough for the seeds, small enough to allocate quickly.
constexpr uint16_t Limit = 300;

/// The configuration file the run starts from.
const std::string& configfile() {
  static const std::string bytes = [] {
    MemoryHost host;
    Config cfg;
    cfg.maxDisks = cfg.maxSubdirs = cfg.maxFiles = Limit;
    Console con(host, cfg);
    putconf(con, cfg, DriveCheck{.on = false}, "DISKLORE.CNF");
    return host.memfiles.content("DISKLORE.CNF").value_or("");
  }();
  return bytes;
}

/// A printer definition for three labels across and covers in a frame.
const std::string PrinterDefinitionFile =
    "Fuzz printer\n----\n"
    "name\nFuzz\nid\nFUZZ LABEL\nlist init\n27, 64\nlabel init\n27 67 6\ncover init\n27 48\n"
    "deinit\n12\nlabel margin\n2\nlabel columns\n3\nlabel width\n24\nlabel separation\n2\n"
    "label length\n6\nlabel printable length\n5\ncover margin\n3\ncover width\n60\ncover "
    "length\n20\n"
    "cover page advance\n12\nbox side\n179\nbox top\n196\nupper left\n218\nupper right\n191\n"
    "lower left\n192\nlower right\n217\n";

}  // namespace
}  // namespace dlr

/// Input: the catalogue, then the keys typed from the start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  std::vector<std::string> parts = fuzz::splitparts(data, size, 2);
  MemoryHost host;
  host.env["DLRICNF"] = "DISKLORE.CNF";
  host.env["DLRPRN"] = "PRN.TXT";
  host.memfiles.put("DISKLORE.CNF", configfile());
  host.memfiles.put("CAT.DIR", parts[0]);
  host.memfiles.put("DLRPRINT.DEF", PrinterDefinitionFile);
  host.keys.script = parts[1];
  Lister l(host);
  try {
    startlister(l, {"*", "CAT.DIR"});
    menuloop(l);
  } catch (const FakeExit&) {
  }
  return 0;
}
