// What every program does at start: the banner pause, and the answer to
// --help and --version before anything touches the terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "common/platform/host.h"

namespace dlr {

/// The banner pause of the start-ups: reads the clock, sleeping between
/// readings, until the seconds value has shown `changes` different values
/// (the first reading counts), and returns the last reading. Gives up after
/// `changes` seconds on a clock that stands still.
DateTime bannerpause(Host& host, int changes);

/// What --version tells of a program: its title line as in its banner
/// (program name, description and version) and its release date.
struct ProgramInfo {
  std::string_view title;
  std::string_view date;
};

/// The lines every program's --version ends with: the suite's name with
/// the version the build gives it ("DISKLORE utilities 1.0.0"), and its
/// licence.
extern const std::string_view SuiteLine;
extern const std::string_view LicenceLine;

/// Answers the first information word among the arguments on `out`
/// (standard output unless a test gives another), before anything touches
/// the terminal: the usage text for --help or -h; for --version the title
/// and the date lines, then SuiteLine and LicenceLine. Returns the exit
/// status when a word was answered:
/// 0, or 1 with a message on standard error when `out` refused the text;
/// none when no argument is one of the words.
std::optional<int> answerinfo(int argc, char** argv, std::string_view usage,
                              const ProgramInfo& info, std::FILE* out = stdout);

}  // namespace dlr
