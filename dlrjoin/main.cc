// DLRJOIN: merges two catalogue databases into a third.
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/platform/host.h"
#include "dlrjoin/merge.h"

namespace {

constexpr std::string_view Usage =
    "Usage: dlrjoin\n"
    "Merges two DISKLORE catalogue databases into a new third one. The program\n"
    "asks for the two input files, the output file and optional common\n"
    "categories; it takes no arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched; any other argument is ignored.
  if (dlr::answerinfo(argc, argv, Usage, std::string(dlr::JoinTitle) + "\n")) return 0;
  std::unique_ptr<dlr::Host> host = dlr::makerealhost();
  dlr::ScreenSettings settings;
  dlr::Console con(*host, settings, dlr::ConsoleForm::Early);
  host->exitprogram(dlr::runjoin(con));
}
