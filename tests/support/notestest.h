// The fixture of the DLRNOTES tests: the program's records on a fake host
// with a drive D: of its own, catalogues from fixture
// descriptions, scripted keys and the screen as the user read it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dlrnotes/notes.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"
#include "tests/support/transcript.h"

namespace dlr {

/// On a host of type H: the MemoryHost, or FakeHost for the tests that
/// need the real disk.
template <class H = MemoryHost>
class NotesOn : public DriveTest<HostTest<H>> {
 protected:
  /// Allocates the tables, writes the bytes as D:<name> and loads them.
  void load(const std::string& bytes, const std::string& name = "X.DIR") {
    ASSERT_EQ(allocatecatalogue(cat, this->host, 10, 20, 100), 1);
    this->dir.write(name, bytes);
    notes.loader.databaseNameGiven = true;
    ASSERT_TRUE(loadcatalogue(con, cat, notes.loader, "D:" + name)) << this->host.screen.bytes;
    this->host.screen.bytes.clear();
  }

  std::string shown() const { return transcript(this->host.screen.bytes); }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

  Notes notes{this->host};
  Console& con = notes.con;
  Config& cfg = notes.cfg;
  Catalogue& cat = notes.cat;
};

using NotesTest = NotesOn<>;

}  // namespace dlr
