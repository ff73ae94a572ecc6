// Every program of the suite answers --help, -h and --version before it
// does anything else: on a terminal, which it leaves as it found it, and on
// a pipe, where an answer that cannot be written is an error. One table,
// a row for each program of DLR_PROGRAMS.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/launch.h"
#include "tests/e2e/piped.h"
#include "tests/support/fakehost.h"

namespace dlr::e2e {
namespace {

struct Program {
  std::string name;
  /// The first two lines of the --version answer (the suite's follow).
  std::string title, date;
  /// The first two lines of the --help answer.
  std::vector<std::string> usage;
  /// An argument before the answer word that must not be taken for
  /// anything else (a configuration file, a pattern); empty for none.
  std::string before;
  /// The exit status when the answer cannot be written.
  int writeError;
  /// Texts of the program's own start that must not show.
  std::vector<std::string> absent;

  std::string path() const { return std::string(DLR_BIN_DIR) + "/" + name; }
};

const std::vector<Program> Programs = {
    {"dlrlist",
     "DLRLIST - DISKLORE custom print utility version 3.38",
     "September 7, 1988",
     {"Usage: dlrlist [CONFIG [DATABASE]] [/N]",
      "Lists and prints a DISKLORE disk catalogue: column listings, the backup"},
     "MY.CNF",
     1,
     {"not found"}},
    {"dlrnotes",
     "DLRNOTES - DISKLORE comment import utility version 3.32",
     "April 8, 1988",
     {"Usage: dlrnotes",
      "Attaches the comments of text files (one file name and comment a line) to"},
     "",
     1,
     {}},
    {"dlrjoin",
     "DLRJOIN - DISKLORE database merging utility version 3.3",
     "March 27, 1988",
     {"Usage: dlrjoin",
      "Merges two DISKLORE catalogue databases into a new third one. The program"},
     "",
     1,
     {"Enter name of first input database: "}},
    {"dlrscan",
     "DLRSCAN - DISKLORE disk cataloguing utility version 1.0",
     "December 25, 2026",
     {"Usage: dlrscan [-c CATALOGUE] [--name VOLUME] [--partition N] [--replace]",
      "               [--arc | --no-arc] [--split] [--quiet] [--files-from FILE [-0]]"},
     "",
     1,
     {}},
    {"dlrfind",
     "DLRFIND - DISKLORE catalogue search utility version 1.0",
     "December 25, 2026",
     {"Usage: dlrfind [-c CATALOGUE] [--disk PATTERN] [--comment TEXT]",
      "               [--category TEXT] [--arc] [--csv | --json] [--source]"},
     "*.COM",
     2,
     {}},
};

TEST(HelpAndVersion, TheTableHasARowForEveryProgramOfTheSuite) {
  std::set<std::string> suite, table;
  std::istringstream names(DLR_PROGRAM_LIST);
  for (std::string name; names >> name;) suite.insert(name);
  for (const Program& p : Programs) table.insert(p.name);
  EXPECT_EQ(table, suite);
}

TEST(HelpAndVersion, OnATerminalEachAnswersAndLeavesTheTerminalAsFound) {
  for (const Program& p : Programs) {
    std::vector<std::vector<std::string>> runs = {{"--version"}, {"--help"}, {"-h"}};
    if (!p.before.empty()) runs.push_back({p.before, "-h"});
    for (const std::vector<std::string>& args : runs) {
      SCOPED_TRACE(p.name + " " + args.back());
      TempDir dir;
      PtyProcess term;
      ASSERT_TRUE(launched(term, p.path(), dir.dir, args));
      Ending end = term.waitend(10000);
      term.pump(50);
      EXPECT_TRUE(end.ended && end.exited);
      EXPECT_EQ(end.status, 0);
      const std::vector<std::string> shown = term.screen.transcript();
      if (args.back() == "--version") {
        EXPECT_EQ(shown, (std::vector<std::string>{p.title, p.date, SuiteLines[0], SuiteLines[1]}));
      } else {
        ASSERT_GE(shown.size(), 2u) << term.screen.text();
        // A usage longer than the screen: its first lines are in the
        // transcript, what scrolled off included.
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), p.usage);
      }
      termios now;
      EXPECT_TRUE(term.mode(&now) && samemode(now, term.startmode()))
          << "the terminal is not as found";
      EXPECT_FALSE(term.screen.contains("Standard version")) << term.screen.text();
      for (const std::string& text : p.absent) EXPECT_FALSE(term.screen.contains(text)) << text;
    }
  }
}

/// Runs the shell command line in the directory; its exit status, -1 when
/// it did not exit.
int shell(const std::string& dir, const std::string& command) {
  const std::string line = "cd '" + dir + "' && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HelpAndVersion, OnAPipeEachAnswersAndAFullDiskIsAnError) {
  for (const Program& p : Programs) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    Launch how;
    how.program = p.path();
    how.dir = dir.dir;
    how.args = {"--version"};
    PipedRun version = runpiped(how);
    EXPECT_TRUE(version.end.ended && version.end.exited);
    EXPECT_EQ(version.end.status, 0);
    EXPECT_EQ(version.out,
              p.title + "\n" + p.date + "\n" + SuiteLines[0] + "\n" + SuiteLines[1] + "\n");
    EXPECT_EQ(version.err, "");

    for (const char* word : {"--help", "-h"}) {
      how.args = {word};
      if (!p.before.empty()) how.args.insert(how.args.begin(), p.before);
      PipedRun help = runpiped(how);
      EXPECT_EQ(help.end.status, 0) << word;
      EXPECT_EQ(help.out.rfind(p.usage[0] + "\n" + p.usage[1] + "\n", 0), 0u) << help.out;
      EXPECT_EQ(help.err, "") << word;
    }

    for (const char* word : {"--version", "--help"})
      EXPECT_EQ(shell(dir.dir, p.path() + " " + word + " >/dev/full 2>/dev/null"), p.writeError)
          << word;
  }
}

}  // namespace
}  // namespace dlr::e2e
