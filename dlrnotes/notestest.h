// Test support for the DLRNOTES tests: the program's records on a fake
// host whose drive D: is a temporary directory, catalogues from fixture
// descriptions, scripted keys and the screen as the user read it.
#pragma once

#include <string>

#include "dlrnotes/notes.h"
#include "tests/drivetest.h"

namespace dlr {

class NotesTest : public DriveTest {
 protected:
  /// Allocates the tables, writes the bytes as D:<name> and loads them.
  void load(const std::string& bytes, const std::string& name = "X.DIR") {
    ASSERT_EQ(allocatecatalogue(cat, host, 10, 20, 100), 1);
    dir.write(name, bytes);
    cat.fileName = "D:" + name;
    notes.loader.databaseNameGiven = true;
    getdlr(con, cat, notes.loader);
    ASSERT_TRUE(cat.loaded) << host.screen.bytes;
    host.screen.bytes.clear();
  }

  /// What the user saw, line by line as the terminal showed it: a
  /// backspace moves back and the next character overwrites, "ESC [ K"
  /// clears to the end of the line, other escape sequences leave no trace,
  /// CR LF ends a line as "\n".
  std::string shown() const {
    std::string out;
    size_t start = 0, cursor = 0;
    const std::string& b = host.screen.bytes;
    for (size_t i = 0; i < b.size(); ++i) {
      char c = b[i];
      if (c == '\x1b' && i + 1 < b.size() && b[i + 1] == '[') {
        i += 2;
        while (i < b.size() && !(b[i] >= '@' && b[i] <= '~')) ++i;
        if (i < b.size() && b[i] == 'K') out.resize(cursor);
      } else if (c == '\n' || (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n')) {
        if (c == '\r') ++i;
        out += '\n';
        start = cursor = out.size();
      } else if (c == '\r') {
        cursor = start;
      } else if (c == '\b') {
        if (cursor > start) --cursor;
      } else {
        if (cursor < out.size())
          out[cursor] = c;
        else
          out += c;
        ++cursor;
      }
    }
    return out;
  }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

  Notes notes{host};
  Console& con = notes.con;
  Config& cfg = notes.cfg;
  Catalogue& cat = notes.cat;
};

}  // namespace dlr
