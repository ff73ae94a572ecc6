// DLRLIST's start-up: the banner and its pause, the date check, the
// command line, the configuration and the first catalogue load.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "dlrlist/lister.h"

namespace dlr {

/// The banner's title and date lines without their line ends; also what
/// --version prints.
constexpr std::string_view ListerTitle = "DLRLIST - DISKLORE custom print utility version 3.38";
constexpr std::string_view ListerDate = "September 7, 1988";

/// Walks the command-line words (without the program name): the
/// configuration file name it gives (none when absent or "*"), the
/// database name into cat.fileName with loader.databaseNameGiven, /N into
/// loader.drivecheck, and the messages about surplus words and bad
/// switches.
std::optional<std::string> readcommandline(Lister& l, const std::vector<std::string>& words);

/// Start-up up to the main loop: banner, pause and start time, the date
/// check (its "no" ends the run with status 0), DLRREADY, the command line,
/// the category defaults and configure's start-up mode.
void startlister(Lister& l, const std::vector<std::string>& words);

}  // namespace dlr
