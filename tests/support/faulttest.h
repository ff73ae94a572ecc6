// The fixture of the fault tests: a fake host whose drive D: is a
// folder in memory that can fill at any byte, the Console on it, and
// what the screen showed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/catalogue/loader.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"

namespace dlr {

/// Loads the named catalogue into tables of 10 (no drive check) and gives
/// file 3 a new comment, as an import does; the test fails when it does
/// not load.
inline void loadandchange(Console& con, Catalogue& cat, const std::string& name) {
  ASSERT_EQ(allocatecatalogue(cat, con.host, 10, 10, 10), 1);
  Loader loader;
  loader.drivecheck.on = false;
  loader.databaseNameGiven = true;
  ASSERT_TRUE(loadcatalogue(con, cat, loader, name));
  cat.files[3].comment = "A new comment";
  cat.unsaved = true;
}

class FaultTest : public DriveTest<HostConsoleTest<>> {
 protected:
  /// The disk fills after `limit` more bytes; the screen starts empty.
  void fillafter(size_t limit) {
    host.memfiles.written = 0;
    host.memfiles.writelimit = limit;
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
  }

  /// The text bytes shown, without the controls between them.
  bool shows(std::string_view text) const {
    return host.screen.textbytes.find(text) != std::string::npos;
  }
};

}  // namespace dlr
