/*
 * Forks a child that drops root, checks that the drop took effect, runs the work and sends its
 * text back through a pipe. The parent reads to the end of the pipe, then reaps the child, whose
 * exit status decides whether the text counts or which reason is given.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dlr {

namespace {

constexpr uid_t Nobody = 65534;
enum Status { Done = 0, NoUser = 3, Privileged = 4, WriteFailed = 5 };

}  // namespace

std::optional<std::string> rununprivileged(const std::function<std::string()>& work,
                                           const std::string& probe, std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    *why = "no child process";
    return std::nullopt;
  }
  if (child == 0) {
    close(fds[0]);
    // Groups and group id go first: once setuid has given up root, the process may no longer
    // change them.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
      _exit(NoUser);
    if (access(probe.c_str(), R_OK) == 0) _exit(Privileged);
    const std::string text = work();
    size_t done = 0;
    while (done < text.size()) {
      // A pipe may take less than it was offered, so the rest is sent in further rounds.
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(WriteFailed);
      done += static_cast<size_t>(n);
    }
    // _exit, not exit: the child must not run the parent's exit handlers or flush its copied
    // output buffers a second time.
    _exit(Done);
  }
  // While the parent held this end open, its read below would never see the end of the pipe.
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits after reading: a child with more text than the pipe holds would block in write, and both
  // would wait for ever.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != Done) {
    // A child ended by a signal has no exit code; -1 matches none of the named ones.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    *why = code == NoUser       ? "cannot become the user nobody"
           : code == Privileged ? "the user may read a file of mode 000"
                                : "the child process failed";
    return std::nullopt;
  }
  return text;
}

}  // namespace dlr
