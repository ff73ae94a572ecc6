// DLRLIST: lists and prints a disk catalogue.
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "common/terminal/realhost.h"
#include "dlrlist/lister.h"
#include "dlrlist/menu.h"
#include "dlrlist/startup.h"

namespace {

constexpr std::string_view Usage =
    "Usage: dlrlist [CONFIG [DATABASE]] [/N]\n"
    "Lists and prints a DISKLORE disk catalogue: column listings, the backup\n"
    "check, volume lists, disk labels and covers, from a one-key menu.\n"
    "  CONFIG    configuration file (default DISKLORE.CNF; * keeps the default)\n"
    "  DATABASE  catalogue database, loaded without asking (* for the default\n"
    "            DISKLORE.DIR)\n"
    "  /N        no drive readiness check before files are used\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched.
  if (auto status = dlr::answerinfo(argc, argv, Usage, {dlr::ListerTitle, dlr::ListerDate}))
    return *status;
  // Starts past the program name, so `dlrlist A B /N` gives the three words A, B and /N.
  std::vector<std::string> words(argv + 1, argv + argc);
  std::unique_ptr<dlr::Host> host = dlr::makerealhost(dlr::TerminalUse::Screen, "dlrlist");
  // The lister keeps only a reference to the host, so the host must be declared first: locals are
  // destroyed in reverse order, and it outlives the lister.
  dlr::Lister lister(*host);
  dlr::startlister(lister, words);
  // Loops without end; Q and Ctrl-Q leave through leavelister, which calls the host's exitprogram
  // with status 0.
  dlr::menuloop(lister);
}
