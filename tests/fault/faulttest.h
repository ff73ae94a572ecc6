// Test support for the fault tests: a fake host whose drive D: is a
// temporary directory, catalogues from fixture descriptions, scripted keys
// and what the screen showed.
#pragma once

#include <string_view>

#include "common/config/config.h"
#include "common/console/console.h"
#include "tests/drivetest.h"

namespace dlr {

class FaultTest : public DriveTest {
 protected:
  /// The disk fills after `limit` more bytes; the screen starts empty.
  void fillafter(size_t limit) {
    host.disk.written = 0;
    host.disk.writelimit = limit;
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
  }

  /// The text bytes shown, without the controls between them.
  bool shows(std::string_view text) const { return host.screen.textbytes.find(text) != std::string::npos; }

  Config cfg;
  Console con{host, cfg};
};

}  // namespace dlr
