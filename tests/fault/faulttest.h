// Test support for the fault tests: a fake host whose drive D: is a
// temporary directory, catalogues from fixture descriptions, scripted keys
// and what the screen showed.
#pragma once

#include <string_view>

#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/console/console.h"
#include "tests/drivetest.h"

namespace dlr {

/// Loads the named catalogue into tables of 10 (no drive check) and gives
/// file 3 a new comment, as an import does; the test fails when it does
/// not load.
inline void loadandchange(Console& con, Catalogue& cat, const std::string& name) {
  ASSERT_EQ(allocatecatalogue(cat, con.host, 10, 10, 10), 1);
  cat.fileName = name;
  Loader loader;
  loader.drivecheck.on = false;
  loader.databaseNameGiven = true;
  getdlr(con, cat, loader);
  ASSERT_TRUE(cat.loaded);
  cat.files[3].comment = "A new comment";
  cat.unsaved = true;
}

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
