// DLRFIND as a user runs it: on a terminal (aligned columns, nothing from
// the catalogue acting on the screen) and in a pipe (tabs, CSV and JSON
// read back), with grep's exit statuses and its messages on standard
// error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/e2e/launch.h"
#include "tests/e2e/piped.h"
#include "tests/support/exportreaders.h"
#include "tests/support/fakehost.h"
#include "tests/support/findcatalogue.h"
#include "tools/fixture.h"

namespace dlr::e2e {
namespace {

class DlrfindTest : public ::testing::Test {
 protected:
  DlrfindTest() { EXPECT_TRUE(writefixture(dir, "DISKLORE.DIR", FindCatalogue)); }

  /// The program in the directory through pipes, no configuration file.
  PipedRun piped(const std::vector<std::string>& args) {
    Launch how;
    how.program = DLR_PROGRAM;
    how.args = args;
    how.dir = dir.dir;
    PipedRun run = runpiped(how);
    // Checked here so that callers need only compare the status; a run that was killed or hung
    // fails even where its output matches.
    EXPECT_TRUE(run.end.ended && run.end.exited) << "did not exit";
    return run;
  }

  /// The program on the terminal; its exit status, -1 when it did not exit.
  int onterminal(const std::vector<std::string>& args) {
    // A failed launch also gives -1, a value no exit status can take, so it cannot be mistaken for
    // one of the program's own.
    if (!launched(term, DLR_PROGRAM, dir.dir, args)) return -1;
    Ending end = term.waitend(10000);
    // Takes in output still on its way after the program has ended, before the caller compares
    // rows.
    term.pump(50);
    return end.ended && end.exited ? end.status : -1;
  }

  // Members are destroyed in reverse order, so the terminal goes before the directory its program
  // runs in.
  TempDir dir;
  PtyProcess term;
};

TEST_F(DlrfindTest, ATerminalGetsAlignedColumns) {
  EXPECT_EQ(onterminal({"*.COM"}), 0);
  EXPECT_EQ(term.screen.row(0),
            "WORK  Root   COMMAND.COM  25307  03/17/87  12:00:00             System");
  EXPECT_EQ(term.screen.row(1), "WORK  \\UTIL  CRC.COM        300  01/01/88  00:00:00  TOOLS.ARC");
  EXPECT_EQ(term.screen.row(2), "");
}

TEST_F(DlrfindTest, NothingInTheCatalogueActsOnTheTerminal) {
  // The comment holds a tab and ESC [2J, which would clear the screen.
  EXPECT_EQ(onterminal({"--comment", "GAME", "*.EXE"}), 0);
  EXPECT_EQ(
      term.screen.row(0),
      "WORK  \\GAMES  PAC.EXE  61234  01/01/88  00:00:00  The game\u25CBof\u2190[2Jmazes  Games");
  EXPECT_EQ(term.screen.row(1), "");
}

TEST_F(DlrfindTest, APipeGetsTabsAndTheExportsReadBack) {
  PipedRun tabs = piped({"*.COM"});
  EXPECT_EQ(tabs.end.status, 0);
  EXPECT_EQ(tabs.out,
            "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\n"
            "WORK\t\\UTIL\tCRC.COM\t300\t01/01/88\t00:00:00\tTOOLS.ARC\t\t\n");
  EXPECT_EQ(tabs.err, "");

  PipedRun csv = piped({"--csv", "--disk", "w*", "--arc"});
  EXPECT_EQ(csv.end.status, 0);
  std::string error;
  auto records = readcsv(csv.out, &error);
  ASSERT_TRUE(records) << error << "\n" << csv.out;
  EXPECT_EQ(
      *records,
      (std::vector<std::vector<std::string>>{
          {"volume", "path", "name", "size", "date", "time", "archive", "comment", "category",
           "kind"},
          {"WORK", "\\UTIL", "TOOLS.ARC", "40000", "01/09/88", "18:02:10", "", "", "", "file"},
          {"WORK", "\\UTIL", "GREP.EXE", "9000", "11/04/87", "01:25:00", "TOOLS.ARC", "Finds text",
           "Utilities", "member"},
          {"WORK", "\\UTIL", "CRC.COM", "300", "01/01/88", "00:00:00", "TOOLS.ARC", "", "",
           "member"},
      }));

  PipedRun json = piped({"--json", "--category", ""});
  EXPECT_EQ(json.end.status, 0);
  std::vector<std::string> names;
  for (size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::optional<JsonValue> v = parsejson(json.out.substr(start, end - start), &error);
    ASSERT_TRUE(v) << error;
    ASSERT_NE(v->member("kind"), nullptr);
    names.push_back(v->member("kind")->text + ":" + v->member("name")->text + ":" +
                    v->member("category")->text);
    ASSERT_NE(v->member("size"), nullptr);
    EXPECT_TRUE(v->member("kind")->text == "disk comment" ? v->member("size")->isnull()
                                                          : v->member("size")->isinteger());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"disk comment::Backup", "file:COMMAND.COM:System",
                                             "member:GREP.EXE:Utilities", "file:PAC.EXE:Games"}));
}

TEST_F(DlrfindTest, ExitStatusesAndMessagesAsGrepHasThem) {
  PipedRun none = piped({"*.XYZ"});
  EXPECT_EQ(none.end.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "");

  PipedRun missing = piped({"-c", "NONE"});
  EXPECT_EQ(missing.end.status, 2);
  EXPECT_EQ(missing.err, "dlrfind: File NONE.DIR not found\n");

  ASSERT_TRUE(writefixture(dir, "BAD.DIR", std::string(FindCatalogue) + "truncate file=5\n"));
  PipedRun damaged = piped({"-c", "BAD.DIR", "*.COM"});
  EXPECT_EQ(damaged.end.status, 2);
  EXPECT_EQ(damaged.out, "");
  EXPECT_EQ(
      damaged.err,
      "dlrfind: Error reading database, nv, ns, nf = 1, 2, 5.\n"
      "dlrfind: Last good, first bad: TOOLS.ARC on WORK        and GREP.EXE on WORK       \n");

  PipedRun bad = piped({"A.B.C"});
  EXPECT_EQ(bad.end.status, 2);
  EXPECT_EQ(bad.err,
            "dlrfind: bad pattern \"A.B.C\": a file name has at most 8 characters and an extension "
            "at most 3\n"
            "Try 'dlrfind --help' for more information.\n");

  // A full disk under standard output.
  std::string command =
      std::string("cd ") + dir.dir + " && " + DLR_PROGRAM + " >/dev/full 2>err.txt";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(dir.read("err.txt"), "dlrfind: Output error (full disk?)\n");
}

/// Runs the shell command line in the directory; its exit status, -1 when
/// it did not exit.
int shell(const std::string& dir, const std::string& command) {
  const std::string line = "cd '" + dir + "' && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A catalogue on a pipe or a device is read as given, no ".DIR" added.
TEST_F(DlrfindTest, ACatalogueOnStandardInputOrAPipe) {
  const std::string program = DLR_PROGRAM;
  EXPECT_EQ(shell(dir.dir, program + " -c /dev/stdin '*.COM' <DISKLORE.DIR >stdin.txt 2>&1"), 0);
  EXPECT_EQ(
      shell(dir.dir, "bash -c \"" + program + " -c <(cat DISKLORE.DIR) '*.COM' >pipe.txt 2>&1\""),
      0);
  const std::string expected =
      "WORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\n"
      "WORK\t\\UTIL\tCRC.COM\t300\t01/01/88\t00:00:00\tTOOLS.ARC\t\t\n";
  EXPECT_EQ(dir.read("stdin.txt"), expected);
  EXPECT_EQ(dir.read("pipe.txt"), expected);
}

}  // namespace
}  // namespace dlr::e2e
