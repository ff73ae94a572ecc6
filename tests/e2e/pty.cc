/*
 * Starts a program on a new pseudo-terminal, either directly or under a small forked job shell,
 * and drives it as a user at a terminal would. The parent keeps both ends: it types and reads
 * through the master, and inspects the mode through the slave. Reading is done by pump, which
 * feeds the screen and the raw transcript; the waits call it in short slices, so a program blocked
 * on a full terminal can go on. Under job control the test learns of stops, continues and the end
 * only from five-byte reports on a pipe, because the job is the shell's child. A start must come
 * first, and the destructor kills and reaps what still runs.
 */
#include "tests/e2e/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace dlr::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds both an unfinished send and the wait for the job shell's first report.
constexpr int SendTimeoutMs = 5000;

// Never negative, since poll takes a negative timeout as "wait for ever". Fractions are cut off,
// so with 0.9 ms left the deadline already counts as passed.
int msleft(Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The job shell's reports: a kind and a number, five bytes.
constexpr size_t ReportSize = 5;

// One write of five bytes is far below PIPE_BUF, so a report enters the pipe whole. A stop by
// signal 20 is 'S' followed by the int32 20.
void report(int fd, char kind, int32_t value) {
  char buf[ReportSize];
  buf[0] = kind;
  std::memcpy(buf + 1, &value, sizeof value);
  while (::write(fd, buf, sizeof buf) < 0 && errno == EINTR) {
  }
}

// The shell takes the terminal back while its own group is in the background; at its default
// action, SIGTTOU would then stop the shell itself.
constexpr int JobSignals[] = {SIGTTOU, SIGTTIN, SIGTSTP};

// A shell of one job, as a login shell runs a command: the session and the
// terminal are the shell's, the job has a process group of its own in the
// foreground. It reports the job's pid ('P'), each stop ('S' and the
// signal, the terminal then taken back), each continue ('C') and the end
// ('E' and the wait status), and takes commands: 'b' continues the job in
// the background, 'f' gives it the terminal and continues it. When the
// test goes (its end of the pipe closes), the job is killed.
[[noreturn]] void jobshell(const Launch& how, ChildImage& image, int slave, int commands,
                           int reports) {
  // Nothing of the test's but its own ends: the pipes of other runs must
  // close when those runs do.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != slave && fd != commands && fd != reports) ::close(fd);
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  // Set before the fork so that the child inherits it: the child too calls tcsetpgrp from a group
  // that is not yet in the foreground.
  for (int sig : JobSignals) ::signal(sig, SIG_IGN);
  pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(slave, ::getpid());
    // Ignored signals stay ignored across execve, so without this the program could not be stopped
    // by them.
    for (int sig : JobSignals) ::signal(sig, SIG_DFL);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    execchild(how, image);
  }
  // After a failed fork no 'P' is sent, and the closed pipe makes start return false. Group and
  // foreground are set below as well as in the child, because either process may run first.
  if (job < 0) ::_exit(126);
  ::setpgid(job, job);
  ::tcsetpgrp(slave, job);
  report(reports, 'P', job);
  for (;;) {
    int st;
    pid_t r = ::waitpid(job, &st, WNOHANG | WUNTRACED | WCONTINUED);
    if (r == job && WIFSTOPPED(st)) {
      ::tcsetpgrp(slave, ::getpgrp());
      report(reports, 'S', WSTOPSIG(st));
    } else if (r == job && WIFCONTINUED(st)) {
      report(reports, 'C', 0);
    } else if (r == job) {
      report(reports, 'E', st);
      ::_exit(0);
    }
    // This poll also paces the loop: waitpid above does not block, so the job's state is looked at
    // about every 5 ms.
    pollfd p{commands, POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) continue;
    char c;
    ssize_t n = ::read(commands, &c, 1);
    if (n < 0) continue;
    if (n == 0) {
      ::kill(-job, SIGKILL);
      ::kill(-job, SIGCONT);
      while (::waitpid(job, &st, 0) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    // The terminal is handed over before the continue; a job woken first could touch it from the
    // background and be stopped again.
    if (c == 'f') ::tcsetpgrp(slave, job);
    ::kill(-job, SIGCONT);
  }
}

}  // namespace

ChildImage::ChildImage(const Launch& how) {
  words.push_back(how.program);
  words.insert(words.end(), how.args.begin(), how.args.end());
  envs = {"TERM=xterm", "LC_ALL=C.UTF-8", "HOME=" + how.dir};
  if (const char* path = std::getenv("PATH")) envs.push_back(std::string("PATH=") + path);
  // An entry replaces one of the same name: {"TERM", "dumb"} removes "TERM=xterm" and adds
  // "TERM=dumb". The "=" in the prefix keeps longer names such as TERMINFO. Unset names are
  // removed last, so a name in both lists ends up absent.
  for (const auto& [k, v] : how.env) {
    std::erase_if(envs, [&](const std::string& e) { return e.starts_with(k + "="); });
    envs.push_back(k + "=" + v);
  }
  for (const std::string& k : how.unset)
    std::erase_if(envs, [&](const std::string& e) { return e.starts_with(k + "="); });
  // The pointers lead into the strings of words and envs, so they are taken once both lists are
  // complete; growing a list later could move its strings.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
}

// No PATH search takes place, and a relative program path is resolved after the chdir. _exit
// leaves without running the test process's exit handlers or flushing its copied buffers.
void execchild(const Launch& how, ChildImage& image) {
  if (!how.dir.empty() && ::chdir(how.dir.c_str()) < 0) ::_exit(126);
  rlimit nocore{0, 0};  // the crash tests leave no core files
  ::setrlimit(RLIMIT_CORE, &nocore);
  if (how.fileSizeLimit >= 0) {
    rlimit lim{static_cast<rlim_t>(how.fileSizeLimit), static_cast<rlim_t>(how.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // SIGXFSZ keeps its default action: the program itself must turn
    // the signal into a failed write.
    ::signal(SIGXFSZ, SIG_DFL);
  }
  ::execve(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(127);
}

PtyProcess::~PtyProcess() {
  if (shell > 0) {
    // The shell kills its job and ends when its commands end.
    if (child > 0 && !end.ended) ::kill(child, SIGKILL);
    ::close(commands);
    ::close(reports);
    int st;
    // This wait has no deadline. It returns because closing the command pipe above makes the shell
    // leave its loop, so the close must stay first.
    while (::waitpid(shell, &st, 0) < 0 && errno == EINTR) {
    }
  } else if (child > 0 && !end.ended) {
    ::kill(child, SIGKILL);
    int st;
    while (::waitpid(child, &st, 0) < 0 && errno == EINTR) {
    }
  }
  if (master >= 0) ::close(master);
  if (slave >= 0) ::close(slave);
}

// Without job control, true means only that the fork worked: a failed chdir or execve shows up
// later in waitend as status 126 or 127.
bool PtyProcess::start(const Launch& how, std::string* error) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(screen.rows());
  ws.ws_col = static_cast<unsigned short>(screen.cols());
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) < 0) {
    *error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(slave, &initial);

  // Everything the child needs is built before the fork.
  ChildImage image(how);
  if (how.jobcontrol) {
    int cmd[2], rep[2];
    if (::pipe2(cmd, O_CLOEXEC) < 0) return false;
    if (::pipe2(rep, O_CLOEXEC) < 0) return false;
    shell = ::fork();
    if (shell < 0) {
      *error = std::string("fork: ") + std::strerror(errno);
      return false;
    }
    // Each side drops the ends it does not use: end of file on the commands tells the shell that
    // the test has gone, and on the reports tells the test that the shell has.
    if (shell == 0) {
      ::close(cmd[1]);
      ::close(rep[0]);
      ::close(master);
      jobshell(how, image, slave, cmd[0], rep[1]);
    }
    ::close(cmd[0]);
    ::close(rep[1]);
    commands = cmd[1];
    reports = rep[0];
    if (!jobreport('P', SendTimeoutMs)) {
      *error = "the job shell did not start the program";
      return false;
    }
    return true;
  }
  child = ::fork();
  if (child < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    execchild(how, image);
  }
  return true;
}

void PtyProcess::send(std::string_view bytes) {
  // The master is non-blocking: a program that stops reading leaves the
  // rest unsent at the deadline instead of hanging the test.
  auto deadline = Clock::now() + std::chrono::milliseconds(SendTimeoutMs);
  while (!bytes.empty() && master >= 0) {
    ssize_t n = ::write(master, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // The terminal's input is full. Pumping reads output meanwhile, because a program blocked on
    // writing would never get round to reading its keys.
    if (n < 0 && errno == EAGAIN && msleft(deadline) > 0) {
      pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyProcess::type(std::string_view keys, int gapms) {
  for (char c : keys) {
    send(std::string_view(&c, 1));
    pump(gapms);
  }
}

// Runs at least one poll, even for 0 ms. A continue in this do-while jumps to the deadline test,
// so interrupted calls cannot prolong it.
void PtyProcess::pump(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  do {
    // Sleeping the full time after a hang-up keeps the waits that call this from spinning.
    if (master < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    pollfd p{master, POLLIN, 0};
    int r = ::poll(&p, 1, msleft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    if (!(p.revents & POLLIN)) {
      // A hang-up without data: nothing more will come.
      std::this_thread::sleep_for(std::chrono::milliseconds(msleft(deadline)));
      return;
    }
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    // Feeding may produce answers to terminal queries; they are sent back below at once, as the
    // program may be waiting for them.
    screen.feed(std::string_view(buf, static_cast<size_t>(n)));
    received.append(buf, static_cast<size_t>(n));
    send(screen.takereplies());
  } while (msleft(deadline) > 0);
}

bool PtyProcess::waitfor(std::string_view text, int timeoutms) {
  return waituntil([&] { return screen.contains(text); }, timeoutms);
}

// The condition is tested before the deadline, so a timeout of 0 still tests once and the last
// slice's output is considered.
bool PtyProcess::waituntil(const std::function<bool()>& done, int timeoutms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
  for (;;) {
    if (done()) return true;
    if (msleft(deadline) == 0) return false;
    pump(msleft(deadline) < 20 ? msleft(deadline) : 20);
  }
}

bool PtyProcess::jobreport(char kind, int timeoutms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
  std::string got;
  for (;;) {
    pollfd p{reports, POLLIN, 0};
    int r = ::poll(&p, 1, std::min(msleft(deadline), 10));
    if (r > 0) {
      char buf[ReportSize];
      // Asks only for the rest of one report, which leaves any following report in the pipe for
      // the next call.
      ssize_t n = ::read(reports, buf, ReportSize - got.size());
      if (n == 0) return false;  // the shell has gone
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    if (got.size() == ReportSize) {
      int32_t value;
      std::memcpy(&value, got.data() + 1, sizeof value);
      char seen = got[0];
      got.clear();
      // Reports of other kinds met on the way still update the state. An end met while waiting for
      // something else gives false, since nothing can follow it.
      if (seen == 'P') child = value;
      if (seen == 'S' || seen == 'C') jobstopped = seen == 'S';
      if (seen == 'E') {
        end.ended = true;
        end.exited = WIFEXITED(value);
        end.status = end.exited ? WEXITSTATUS(value) : -1;
        end.signal = WIFSIGNALED(value) ? WTERMSIG(value) : 0;
      }
      if (seen == kind) return true;
      if (seen == 'E') return false;
      continue;
    }
    if (msleft(deadline) == 0) return false;
    pump(5);
  }
}

// jobstopped reflects the last report read, not the job's state at this moment; a stop has to be
// read with waitstopped before a continue is waited for.
bool PtyProcess::continuejob(char command, int timeoutms) {
  if (shell <= 0 || ::write(commands, &command, 1) != 1) return false;
  // A job that runs already (in the background) shows no continue.
  return !jobstopped || jobreport('C', timeoutms);
}

bool PtyProcess::background(int timeoutms) { return continuejob('b', timeoutms); }

bool PtyProcess::foreground(int timeoutms) { return continuejob('f', timeoutms); }

Ending PtyProcess::waitend(int timeoutms) {
  if (shell > 0) {
    if (!end.ended) jobreport('E', timeoutms);
    if (end.ended) pump(20);
    return end;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
  while (child > 0 && !end.ended) {
    int st;
    pid_t r = ::waitpid(child, &st, WNOHANG);
    if (r == child) {
      // The end is kept in the object, since a child can be reaped only once. Exit 2 gives exited
      // true, status 2, signal 0; death by SIGTERM gives exited false, status -1, signal 15.
      end.ended = true;
      end.exited = WIFEXITED(st);
      end.status = end.exited ? WEXITSTATUS(st) : -1;
      end.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
      break;
    }
    if (msleft(deadline) == 0) break;
    pump(10);
  }
  // What the program wrote last is still in the terminal.
  if (end.ended) pump(20);
  return end;
}

// Without job control the program leads an orphaned process group, in which the default action of
// SIGTSTP, SIGTTIN and SIGTTOU does not stop it; SIGSTOP still does.
bool PtyProcess::waitstopped(int timeoutms) {
  if (shell > 0) return !end.ended && jobreport('S', timeoutms);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutms);
  while (child > 0 && !end.ended) {
    int st;
    pid_t r = ::waitpid(child, &st, WNOHANG | WUNTRACED);
    if (r == child && WIFSTOPPED(st)) return true;
    // It ended instead of stopping. This waitpid has reaped it, so the result is stored here for a
    // later waitend.
    if (r == child) {
      end.ended = true;
      end.exited = WIFEXITED(st);
      end.status = end.exited ? WEXITSTATUS(st) : -1;
      end.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
      return false;
    }
    if (msleft(deadline) == 0) return false;
    pump(10);
  }
  return false;
}

// Nothing is read between the two size changes, so what the program redraws on SIGWINCH reaches a
// screen that already has the new size.
bool PtyProcess::resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (master < 0 || ::ioctl(master, TIOCSWINSZ, &ws) != 0) return false;
  screen.resize(rows, cols);
  return true;
}

// Bytes written to the slave come out at the master like the program's own, so they also land in
// the screen and in received.
void PtyProcess::writeterminal(std::string_view bytes) {
  while (!bytes.empty() && slave >= 0) {
    ssize_t n = ::write(slave, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
    pump(5);
  }
}

// With master at -1, send and resize do nothing and pump only sleeps.
void PtyProcess::hangup() {
  if (master >= 0) ::close(master);
  master = -1;
}

// Goes to the program alone, not its group. Once the end is recorded nothing is sent, as the pid
// may belong to another process.
void PtyProcess::signal(int sig) {
  if (child > 0 && !end.ended) ::kill(child, sig);
}

bool PtyProcess::mode(termios* t) const { return slave >= 0 && ::tcgetattr(slave, t) == 0; }

bool PtyProcess::setmode(const termios& t) {
  return slave >= 0 && ::tcsetattr(slave, TCSANOW, &t) == 0;
}

// Of the control characters only VMIN and VTIME count; a changed interrupt key or line speed field
// goes unnoticed.
bool samemode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

std::string describemode(const termios& t) {
  // Four 32-bit octal values of up to 12 characters, two numbers up to 255 and the captions make
  // at most 92 characters.
  char buf[128];
  std::snprintf(buf, sizeof buf, "iflag %#o oflag %#o cflag %#o lflag %#o min %d time %d",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag), t.c_cc[VMIN],
                t.c_cc[VTIME]);
  return buf;
}

}  // namespace dlr::e2e
