/*
 * Checks terminal handling by its effects on a real pseudo-terminal. The handlers act on the whole
 * process and most ways out end it, so each of those cases runs in a forked child whose standard
 * input is the slave side. The child reports by exit code or by the signal that ends it, while the
 * parent keeps the slave open and reads the mode left behind. Only the raw mode conversion is
 * tested in the process itself.
 */
#include "common/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dlr {
namespace {

// ECHOE and BRKINT lie outside the set that rawmode clears, so they must survive: the flags found
// are masked, not replaced by a fixed set.
TEST(Terminal, RawModeClearsTheInputProcessingAndKeepsOutputAsFound) {
  termios cooked{};
  cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN | ECHOE;
  cooked.c_iflag = IXON | ICRNL | BRKINT;
  cooked.c_oflag = OPOST | ONLCR;
  termios raw = rawmode(cooked);
  EXPECT_EQ(raw.c_lflag, static_cast<tcflag_t>(ECHOE));
  EXPECT_EQ(raw.c_iflag, static_cast<tcflag_t>(BRKINT));
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

// Runs a way out in a child whose standard input is a fresh pseudo-terminal
// in raw mode; gives the child's wait status and the terminal's local flags
// after it has gone.
struct Outcome {
  int status = 0;
  tcflag_t lflag = 0;
};

// The way out is a plain function pointer, so the lambdas passed in can capture nothing. When no
// pseudo-terminal can be had, the failure is already recorded and the default Outcome is returned.
Outcome runonterminal(void (*wayout)()) {
  Outcome o;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return o;
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  pid_t pid = fork();
  if (pid == 0) {
    // Some of the signals raised here dump core by default; a zero limit keeps core files out of
    // the working directory.
    rlimit nocore{0, 0};
    setrlimit(RLIMIT_CORE, &nocore);
    // Must come before startterminal, which looks at standard input to find its terminal.
    dup2(slave, STDIN_FILENO);
    startterminal();
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    // 90 means raw mode was never entered, 91 below that the way out returned; neither is a code
    // the tests expect.
    if (!terminalkept() || (now.c_lflag & (ICANON | ECHO | ISIG))) _exit(90);
    wayout();
    _exit(91);
  }
  waitpid(pid, &o.status, 0);
  termios after{};
  // Read through the parent's own descriptor, and only after the wait, so it shows what the child
  // left behind.
  tcgetattr(slave, &after);
  o.lflag = after.c_lflag;
  close(slave);
  close(master);
  return o;
}

constexpr tcflag_t Cooked = ICANON | ECHO | ISIG;

TEST(Terminal, ModeFoundIsBackAfterExit) {
  // std::exit runs the exit handlers, which _exit would skip.
  Outcome o = runonterminal([] { std::exit(3); });
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 3);
  EXPECT_EQ(o.lflag & Cooked, Cooked);
}

TEST(Terminal, ModeFoundIsBackWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    // Static, so that the lambda can read it without a capture; the child gets the value set
    // before the fork.
    static int raised;
    raised = sig;
    Outcome o = runonterminal([] { raise(raised); });
    ASSERT_TRUE(WIFSIGNALED(o.status)) << "signal " << sig << " status " << o.status;
    EXPECT_EQ(WTERMSIG(o.status), sig);
    EXPECT_EQ(o.lflag & Cooked, Cooked) << "signal " << sig;
  }
}

TEST(Terminal, SuspendGivesTheFoundModeAndResumeRawModeAgain) {
  Outcome o = runonterminal([] {
    termios t{};
    suspendterminal();
    tcgetattr(STDIN_FILENO, &t);
    if ((t.c_lflag & Cooked) != Cooked) _exit(1);
    resumeterminal();
    tcgetattr(STDIN_FILENO, &t);
    // Exit code 1 means that suspending did not bring the found mode back, 2 that resuming left
    // ICANON on.
    _exit((t.c_lflag & ICANON) ? 2 : 0);
  });
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 0);
}

// Does its own fork instead of using runonterminal, because the parent must look at the terminal
// while the child is stopped, and then wake it.
TEST(Terminal, StopSignalsGiveTheTerminalBackAndStopAndContinueTakesItAgain) {
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(sig);
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    pid_t pid = fork();
    if (pid == 0) {
      // A process group of its own, which a stop signal does stop.
      setpgid(0, 0);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      startterminal();
      keepscreen();
      unsigned before = screenevents();
      // The child stops in here and goes on to the next line only after the parent's SIGCONT.
      raise(sig);
      termios now{};
      tcgetattr(STDIN_FILENO, &now);
      _exit((now.c_lflag & ICANON) ? 1 : screenevents() == before ? 2 : 0);
    }
    int status = 0;
    // WUNTRACED makes the wait return for a stopped child too, not only for one that has ended.
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(WSTOPSIG(status), sig);
    termios stopped{};
    tcgetattr(slave, &stopped);
    EXPECT_EQ(stopped.c_lflag & Cooked, Cooked);
    // The terminal hands the child's bytes on in its own time.
    std::string written;
    // The sequence may arrive in pieces, so they are gathered until it is whole; 200 polls of 10
    // ms give up after about two seconds of silence.
    for (int tries = 0; tries < 200 && written.find(ScreenReset) == std::string::npos; ++tries) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) written.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(written.find(ScreenReset), std::string::npos);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not raw again, 2: no screen event";
    close(slave);
    close(master);
  }
}

TEST(Terminal, InterruptRaisesTheBreakAndTheProgramGoesOn) {
  Outcome o = runonterminal([] {
    clearbreakflag();
    raise(SIGINT);
    if (!breakflag()) _exit(1);
    clearbreakflag();
    _exit(breakflag() ? 2 : 0);
  });
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 0);
}

}  // namespace
}  // namespace dlr
