#include <cstdio>

#include "common/platform/host.h"

namespace dlr {

namespace {

constexpr int PauseStepMs = 20;

void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

DateTime bannerpause(Host& host, int changes) {
  DateTime reading = host.now();
  int counted = 1, last = reading.second;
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

bool answerinfo(int argc, char** argv, std::string_view usage, std::string_view version) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      put(arg == "--help" ? usage : version);
      std::fflush(stdout);
      return true;
    }
  }
  return false;
}

}  // namespace dlr
