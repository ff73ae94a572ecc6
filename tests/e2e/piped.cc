/*
 * Runs a program on pipes instead of a terminal and gathers its standard output and error
 * separately. The input goes into its pipe before the fork, then one poll loop drains both outputs
 * until they close or the deadline passes, and only then is the child reaped. run.end is filled in
 * only for a child that ended without being killed here.
 */
#include "tests/e2e/piped.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace dlr::e2e {

PipedRun runpiped(const Launch& how, int timeoutms, std::string_view input) {
  PipedRun run;
  int out[2], err[2], keys[2];
  if (::pipe2(out, O_CLOEXEC) < 0) return run;
  if (::pipe2(err, O_CLOEXEC) < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  // The input is small: the pipe holds it all before the program starts.
  if (::pipe2(keys, O_CLOEXEC) < 0) return run;
  if (::write(keys[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    return run;
  ::close(keys[1]);
  ChildImage image(how);
  pid_t child = ::fork();
  if (child == 0) {
    // dup2 copies do not inherit O_CLOEXEC, so 0, 1 and 2 survive the exec while the original pipe
    // ends close.
    int in = input.empty() ? ::open("/dev/null", O_RDONLY) : keys[0];
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    execchild(how, image);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(keys[0]);
  if (child < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }

  // A fixed point in time, so interrupted polls and steady output cannot extend the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    int n = ::poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buf[65536];
      ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        into[k]->append(buf, static_cast<size_t>(got));
      } else {
        ::close(fds[k].fd);
        // poll ignores a negative descriptor, so the other stream is still read.
        fds[k].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);

  int status = 0;
  pid_t done;
  // After a timeout open is above 0, and WNOHANG gives 0 for a child still running, which leads to
  // the kill.
  while ((done = ::waitpid(child, &status, open > 0 ? WNOHANG : 0)) < 0 && errno == EINTR) {
  }
  if (done != child) {
    // Still running at the deadline.
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return run;
  }
  run.end.ended = true;
  run.end.exited = WIFEXITED(status);
  run.end.status = run.end.exited ? WEXITSTATUS(status) : -1;
  run.end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

}  // namespace dlr::e2e
