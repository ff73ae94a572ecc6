// The DOS shell on the host: an interactive command interpreter started on
// the program's terminal, waited for, and the terminal taken back.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/platform/realservices.h"

namespace dlr {

namespace {

/// The interpreter to start: COMSPEC, else SHELL, else /bin/sh. A variable
/// that is set names the interpreter even when it is empty, so a wrong
/// COMSPEC is reported rather than passed over.
std::string interpreter(Host& host) {
  if (auto comspec = host.getenv("COMSPEC")) return *comspec;
  if (auto shell = host.getenv("SHELL")) return *shell;
  return "/bin/sh";
}

/// Keeps the terminal's interrupt and quit keys for the interpreter while
/// it runs: the program neither raises its break nor ends on them.
struct QuietSignals {
  QuietSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldint);
    sigaction(SIGQUIT, &ignore, &oldquit);
  }
  ~QuietSignals() {
    sigaction(SIGINT, &oldint, nullptr);
    sigaction(SIGQUIT, &oldquit, nullptr);
  }
  struct sigaction oldint {
  }, oldquit{};
};

/// Starts path with no arguments and waits for it. 1 when it could not be
/// started: the child reports a failed exec through a pipe that a
/// successful exec closes.
int runinterpreter(const std::string& path) {
  if (path.empty()) return 1;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 1;
  QuietSignals quiet;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return 1;
  }
  if (child == 0) {
    close(report[0]);
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execvp(argv[0], argv);
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return got > 0 ? 1 : 0;
}

}  // namespace

int runhostshell(Host& host) {
  std::string path = interpreter(host);
  host.suspendterminal();
  int result = runinterpreter(path);
  host.resumeterminal();
  return result;
}

}  // namespace dlr
