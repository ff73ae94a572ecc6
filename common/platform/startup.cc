/*
 * Waits on the host's clock for the seconds value to change and, independently of that, builds the
 * reply to an information word in full before writing and flushing it to the given stream.
 */
#include "common/platform/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace dlr {

// The build gives both lines (the version is the suite's one value).
const std::string_view SuiteLine = DLR_SUITE_LINE;
const std::string_view LicenceLine = DLR_LICENCE_LINE;

namespace {

constexpr int PauseStepMs = 20;

}  // namespace

DateTime bannerpause(Host& host, int changes) {
  DateTime reading = host.now();
  int counted = 1, last = reading.second;
  // For 3 changes, two new seconds values after the first reading end the loop, or else waited
  // passing 3000; 1 or less never sleeps.
  for (int waited = 0; counted < changes && waited <= changes * 1000; waited += PauseStepMs) {
    host.sleepms(PauseStepMs);
    reading = host.now();
    if (reading.second != last) {
      last = reading.second;
      ++counted;
    }
  }
  return reading;
}

std::optional<int> answerinfo(int argc, char** argv, std::string_view usage,
                              const ProgramInfo& info, std::FILE* out) {
  std::optional<std::string> answer;
  for (int i = 1; i < argc && !answer; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") answer = std::string(usage);
    if (arg == "--version")
      answer = std::string(info.title) + "\n" + std::string(info.date) + "\n" +
               std::string(SuiteLine) + "\n" + std::string(LicenceLine) + "\n";
  }
  if (!answer) return std::nullopt;
  bool written = std::fwrite(answer->data(), 1, answer->size(), out) == answer->size();
  // The flush brings out errors that buffering hid from fwrite.
  if (std::fflush(out) == 0 && written) return 0;
  std::string_view name = argv[0];
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name stays.
  name.remove_prefix(name.rfind('/') + 1);
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(name.size()), name.data(),
               std::strerror(errno));
  return 1;
}

}  // namespace dlr
