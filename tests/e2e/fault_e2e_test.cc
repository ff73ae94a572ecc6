// DLRLIST's reports on a device that refuses every write (/dev/full), as
// the printer and as a disk file: "Output error (full disk?)", the menu
// again, and the catalogue and configuration files as they were.
#include <gtest/gtest.h>

#include "tests/e2e/pty.h"
#include "tests/e2e/waiting.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"

namespace dlr::e2e {
namespace {

constexpr std::string_view Prompt = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:";

struct FullDevice {
  FullDevice() {
    writeconfig(dir, "DISKLORE.CNF");
    EXPECT_TRUE(writefixture(dir, "X.DIR", "disk WORK\nfile A.TXT\ndisk GAMES\nfile B.EXE\n"));
    config = dir.read("DISKLORE.CNF");
    cataloguefile = dir.read("X.DIR");
  }

  bool start() {
    Launch how;
    how.program = DLR_DLRLIST;
    how.args = {"*", "X.DIR"};
    how.dir = dir.dir;
    how.env = {{"DLRICNF", "DISKLORE.CNF"}, {"DLRPRN", "/dev/full"}};
    std::string error;
    if (!term.start(how, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return atprompt(Prompt);
  }

  /// Waits until the program waits at the question.
  bool atprompt(std::string_view prompt) {
    bool ok = waitingat(term, prompt);
    if (!ok) ADD_FAILURE() << "not waiting at \"" << prompt << "\" in\n" << term.screen.text();
    return ok;
  }

  bool waitfor(std::string_view text) {
    bool ok = term.waitfor(text, 10000);
    if (!ok) ADD_FAILURE() << "no \"" << text << "\" in\n" << term.screen.text();
    return ok;
  }

  /// Types the keys, each once the question before it waits.
  bool dialogue(const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [text, keys] : steps) {
      if (!atprompt(text)) return false;
      term.type(keys);
    }
    return true;
  }

  TempDir dir;
  PtyProcess term;
  std::optional<std::string> config, cataloguefile;
};

TEST(FullDevice, VolumeListToThePrinterOrADiskFileIsAnOutputError) {
  const std::vector<std::pair<std::string, std::string>> destinations[] = {
      {{"(P/S/D/E)?", "p"}, {"Ready printer - hit any key", " "}},
      {{"(P/S/D/E)?", "d"},
       {"Enter disk file name:", "/dev/full\r"},
       {"already exists, OK to overwrite it (Y/N)?", "y"},
       {"Do you want headers in disk file? (Y/N)", "y"}},
  };
  for (const auto& destination : destinations) {
    SCOPED_TRACE(destination.front().second);
    FullDevice f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(f.dialogue(
        {{std::string(Prompt), "v"}, {"ESC to abort:", "0"}, {"Print comments? (Y/N):", "y"}}));
    ASSERT_TRUE(f.dialogue(destination));
    ASSERT_TRUE(f.waitfor("Output error (full disk?) - hit any key"));
    f.term.type(" ");
    ASSERT_TRUE(f.atprompt(Prompt));
    f.term.type("\x11");
    Ending end = f.term.waitend(10000);
    ASSERT_TRUE(end.ended && end.exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(f.dir.read("DISKLORE.CNF"), f.config);
    EXPECT_EQ(f.dir.read("X.DIR"), f.cataloguefile);
  }
}

}  // namespace
}  // namespace dlr::e2e
