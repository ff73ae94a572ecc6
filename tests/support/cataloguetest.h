// The fixture of the selection and sort tests: a catalogue loaded from a
// fixture description on a fake host whose files are in memory, and the
// selection it leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/catalogue/loader.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"
#include "tests/support/memoryfiles.h"

namespace dlr {

/// Entries as the tests name them.
using Names = std::vector<std::string>;

class SelectionTest : public HostConsoleTest<Config, MemoryHost> {
 protected:
  SelectionTest() { allocatecatalogue(cat, host, 20, 20, 100); }

  /// Loads the description through getdlr; fails the test when it does not
  /// load whole.
  void load(const std::string& description) {
    host.memfiles.put("TEST.DIR", catalogue(description));
    keys("\r");
    ASSERT_TRUE(loadcatalogue(con, cat, loader, "TEST.DIR")) << host.screen.bytes;
    host.screen.bytes.clear();
  }
  const std::string& shown() const { return host.screen.bytes; }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

  /// Cases of a dialogue that refuses or cancels: the keys and the message
  /// told (nullptr: none).
  struct Refusal {
    const char* keys;
    const char* message;
  };
  /// The message was shown with a beep, or nothing waited for a key.
  void expecttold(const Refusal& r) {
    if (r.message) {
      EXPECT_TRUE(shows(r.message)) << r.keys << "\n" << shown();
      EXPECT_NE(shown().find('\a'), std::string::npos) << r.keys;
    } else {
      EXPECT_FALSE(shows("hit any key")) << r.keys << "\n" << shown();
    }
  }

  /// A refused or cancelled dialogue: result 1, nothing selected, no
  /// "Selecting...", and the message told (or no wait).
  void expectrefused(const Refusal& r, int result) {
    EXPECT_EQ(result, 1) << r.keys;
    EXPECT_EQ(cat.workCount, 0) << r.keys;
    EXPECT_FALSE(shows("Selecting...")) << r.keys;
    expecttold(r);
  }

  /// The selection list as NAME.EXT, [comment] for a comment entry.
  Names selected() const {
    Names names;
    for (uint16_t i = 0; i < cat.workCount; ++i) {
      const FileEntry& f = cat.files[cat.workList[i]];
      names.push_back(f.isCommentEntry() ? "[" + f.comment.value_or("") + "]"
                                         : f.name() + "." + f.ext());
    }
    return names;
  }

  /// The number of the first file entry with this name and extension.
  uint16_t fileno(const std::string& name, const std::string& ext) const {
    for (uint16_t f = 0; f < cat.numFiles; ++f)
      if (cat.files[f].name() == name && cat.files[f].ext() == ext) return f;
    ADD_FAILURE() << "no file " << name << "." << ext;
    return 0;
  }

  Catalogue cat;
  Loader loader;
};

}  // namespace dlr
