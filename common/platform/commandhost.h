// The real host of the command-line programs (DLRSCAN, DLRFIND).
#pragma once

#include <memory>
#include <string_view>

#include "common/platform/host.h"

namespace dlr {

/// The keyboard of a command-line program: nothing is typed to it, so a
/// read is the end of input and ends the program through the host with
/// status 1.
class NoKeyboard : public Keyboard {
 public:
  explicit NoKeyboard(Host& host) : host(host) {}
  int readchar() override {
    host.exitprogram(1);
    return -1;
  }
  bool keystatus() override { return false; }
  void flushinput() override {}

 private:
  Host& host;
};

/// The display of a command-line program: it shows nothing.
class NoDisplay : public Display {
 public:
  void text(std::string_view) override {}
  void control(std::string_view) override {}
  void frame(const VideoFrame&) override {}
  void shadow(const VideoFrame&) override {}
  void flush() override {}
};

/// The real host of a command-line program on the process's standard
/// streams.
std::unique_ptr<CommandHost> makecommandhost();

}  // namespace dlr
