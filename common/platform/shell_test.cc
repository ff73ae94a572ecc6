// The real DOS shell service, run through a fake host so that only the
// interpreter is real: which one starts, the terminal handed over and taken
// back, and interpreters that cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "common/platform/realservices.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

// The shell runs real scripts from the real disk, so these tests use FakeHost.
/// An executable script in the directory that leaves a mark when it runs.
std::string markingscript(const TempDir& dir, const std::string& name) {
  dir.write(name, "#!/bin/sh\necho ran > '" + dir.path(name + ".ran") + "'\n");
  chmod(dir.path(name).c_str(), 0755);
  return dir.path(name);
}

TEST(Shell, RunsComspecBeforeShellWithTheTerminalHandedOver) {
  TempDir dir;
  FakeHost host;
  host.env["COMSPEC"] = markingscript(dir, "comspec");
  host.env["SHELL"] = markingscript(dir, "shell");
  EXPECT_EQ(runhostshell(host), 0);
  EXPECT_TRUE(dir.read("comspec.ran"));
  EXPECT_FALSE(dir.read("shell.ran"));
  EXPECT_EQ(host.suspends, 1);
  EXPECT_EQ(host.resumes, 1);
}

TEST(Shell, RunsShellWithoutComspec) {
  TempDir dir;
  FakeHost host;
  host.env["SHELL"] = markingscript(dir, "shell");
  EXPECT_EQ(runhostshell(host), 0);
  EXPECT_TRUE(dir.read("shell.ran"));
}

TEST(Shell, AnInterpreterThatCannotStartIsReportedAndTheTerminalTakenBack) {
  TempDir dir;
  dir.write("notexecutable", "#!/bin/sh\n");
  for (std::string comspec : {dir.path("missing"), dir.path("notexecutable"), std::string()}) {
    SCOPED_TRACE(comspec);
    FakeHost host;
    host.env["COMSPEC"] = comspec;
    host.env["SHELL"] = "/bin/sh";
    EXPECT_EQ(runhostshell(host), 1);
    EXPECT_EQ(host.resumes, host.suspends);
  }
}

TEST(Shell, TheProgramOutlivesInterruptAndQuitMeantForTheInterpreter) {
  TempDir dir;
  FakeHost host;
  // What the terminal's interrupt and quit keys send to the foreground
  // processes, the program among them.
  dir.write("interrupt", "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\nexit 0\n");
  chmod(dir.path("interrupt").c_str(), 0755);
  host.env["COMSPEC"] = dir.path("interrupt");
  struct sigaction before {
  }, after{};
  sigaction(SIGINT, nullptr, &before);
  EXPECT_EQ(runhostshell(host), 0);
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace dlr
