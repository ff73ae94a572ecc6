// DLRJOIN: merges two catalogue databases into a third.
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "common/terminal/realhost.h"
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
  // The banner has the date on the title's line and no program name; the
  // version answer has the shape of the other programs'.
  std::string_view described =
      dlr::JoinTitle.substr(0, dlr::JoinTitle.size() - dlr::JoinDate.size() - 1);
  const std::string title = "DLRJOIN - " + std::string(described);
  if (auto status = dlr::answerinfo(argc, argv, Usage, {title, dlr::JoinDate})) return *status;
  std::unique_ptr<dlr::Host> host = dlr::makerealhost(dlr::TerminalUse::Transcript, "dlrjoin");
  dlr::ScreenSettings settings;
  dlr::Console con(*host, settings, dlr::ConsoleForm::Early);
  host->exitprogram(dlr::runjoin(con));
}
