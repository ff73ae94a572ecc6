#include "common/terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "common/platform/tempfiles.h"

namespace dlr {

namespace {

// The signal state: the program's only mutable globals. The handlers need
// them, so they cannot live in an object.

// The break flag, set by the SIGINT handler.
volatile sig_atomic_t breakseen = 0;

// The terminal mode found at start. It is written once, before any handler
// that reads it is installed, and only read afterwards.
struct KeptMode {
  bool started = false;
  bool kept = false;
  termios found{};
  volatile sig_atomic_t suspended = 0;  // another program has the terminal
  volatile sig_atomic_t screen = 0;     // standard output is a screen we changed
};
KeptMode keptmode;

// Resizes and resumes so far; continues so far, in the foreground or not.
std::atomic<unsigned> events{0};
std::atomic<unsigned> continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the handlers count screen events");

// The program runs in the background of its terminal.
volatile sig_atomic_t background = 0;

// Signals whose default action ends the process, besides SIGINT (the
// break), SIGXFSZ (a failed write) and SIGKILL; the real-time signals are
// added at run time.
constexpr int endsignals[] = {
    SIGTERM,   SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
    SIGXCPU,   SIGVTALRM, SIGPROF, SIGPWR,  SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int crashsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int stopsignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool setmode(const termios& mode) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0)
    if (errno != EINTR) return false;
  return true;
}

void writeall(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// False when this process is in the background of its controlling
// terminal: a mode change would then stop it (SIGTTOU) or spoil the
// terminal for the job in front. A terminal that is not the controlling
// one has no foreground.
bool foreground() {
  int fd = keptmode.kept ? STDIN_FILENO : STDOUT_FILENO;
  pid_t front = tcgetpgrp(fd);
  return front < 0 || front == getpgrp();
}

// The screen and the mode as they were found. CAN first: it cancels an
// escape sequence that the program was cut off in the middle of.
void puttermback() {
  if (!foreground()) return;
  if (keptmode.screen) {
    writeall(STDOUT_FILENO, "\x18");
    writeall(STDOUT_FILENO, ScreenReset);
  }
  restoreterminal();
}

void onbreak(int) { breakseen = 1; }

// A write past the file size limit then fails (EFBIG) like one to a full
// disk, and the program's own error path runs. Caught rather than ignored,
// so that a shell or spooler started later gets the default action back.
void onfilesize(int) {}

// Removes the temporary files of a save in progress, puts the terminal
// back and lets the signal do what it would have done: with the default
// action reinstated it is delivered again once this handler returns (a
// fault repeats its instruction).
void onfatal(int sig) {
  int saved = errno;
  removetempfiles();
  puttermback();
  redeliverdefault(sig);
  errno = saved;
}

// Job control. Continued in the foreground, the program takes raw mode
// again and repaints; continued in the background (`bg`) it leaves the
// terminal to the shell until `fg` continues it once more.
void oncontinue(int) {
  int saved = errno;
  continues.fetch_add(1);
  bool front = foreground();
  background = !front;
  if (front) {
    if (keptmode.kept && !keptmode.suspended) setmode(rawmode(keptmode.found));
    events.fetch_add(1);
  }
  errno = saved;
}

// The terminal back as found, then the stop the signal asks for; the
// program goes on here after SIGCONT. The other stop signals are held off
// while this runs (the handler is installed with them in its mask), and the
// signal is held again before its handler is put back, so that a second
// stop arriving just after the continue finds this handler, never the
// default action with the terminal still raw.
void onstop(int sig) {
  int saved = errno;
  unsigned before = continues.load();
  puttermback();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  raise(sig);  // pending while this handler blocks it
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(sig, &mine, nullptr);
  // The kernel drops the stop of a process group that no shell looks after
  // (an orphaned one), and a SIGCONT that came while it was held has not
  // run its handler yet: either way the program goes on as after a resume.
  if (continues.load() == before) oncontinue(SIGCONT);
  errno = saved;
}

void onresize(int) { events.fetch_add(1); }

/// `held`: signals blocked while the handler runs, besides its own.
void install(int sig, void (*handler)(int), std::initializer_list<int> held = {}) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN && sig != SIGINT) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int other : held) sigaddset(&sa.sa_mask, other);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void restoreatexit() { restoreterminal(); }

}  // namespace

termios rawmode(const termios& found) {
  termios raw = found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void startterminal() {
  if (keptmode.started) return;
  keptmode.started = true;
  install(SIGINT, onbreak);
  install(SIGXFSZ, onfilesize);
  // Installed with or without a terminal: a save's temporary file goes
  // either way.
  for (int sig : endsignals) install(sig, onfatal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, onfatal);
  for (int sig : crashsignals) install(sig, onfatal);
  install(SIGWINCH, onresize);
  install(SIGCONT, oncontinue);
  bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &keptmode.found) == 0;
  bool screen = tty || isatty(STDOUT_FILENO);
  if (screen)
    for (int sig : stopsignals) install(sig, onstop, {SIGTSTP, SIGTTIN, SIGTTOU});
  if (tty) {
    keptmode.kept = true;
    std::atexit(restoreatexit);
  }
  if (screen) background = !foreground();
  // Started in the background (`dlrlist &`), the mode change stops it
  // (SIGTTOU) until `fg`.
  if (tty) setmode(rawmode(keptmode.found));
}

bool terminalkept() { return keptmode.kept; }

void restoreterminal() {
  if (keptmode.kept) setmode(keptmode.found);
}

void suspendterminal() {
  keptmode.suspended = 1;
  restoreterminal();
}

void resumeterminal() {
  keptmode.suspended = 0;
  if (keptmode.kept) setmode(rawmode(keptmode.found));
}

void keepscreen() { keptmode.screen = 1; }

unsigned screenevents() { return events.load(); }

bool terminalforeground() { return !background; }

void awaitforeground() {
  if (background) raise(SIGTTOU);
}

int waitinput(int fd, int timeoutms, unsigned* seen) {
  // A terminal whose reads return without a byte (MIN 0) is left to its
  // read, whose empty answer is the end of input; poll would wait on.
  termios t;
  if (timeoutms < 0 && tcgetattr(fd, &t) == 0 && t.c_cc[VMIN] == 0) return 1;
  // The screen events are held back between the look at the count and the
  // wait, which lets them in: one that comes in between still ends it.
  sigset_t wake, old;
  sigemptyset(&wake);
  sigaddset(&wake, SIGWINCH);
  sigaddset(&wake, SIGCONT);
  sigprocmask(SIG_BLOCK, &wake, &old);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  if (timeoutms > 0) {
    deadline.tv_sec += timeoutms / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutms % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
      deadline.tv_nsec -= 1'000'000'000;
      ++deadline.tv_sec;
    }
  }
  int result;
  for (;;) {
    if (seen && events.load() != *seen) {
      *seen = events.load();
      result = -1;
      break;
    }
    timespec left{}, *limit = nullptr;
    if (timeoutms >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long long ns =
          (deadline.tv_sec - now.tv_sec) * 1'000'000'000LL + (deadline.tv_nsec - now.tv_nsec);
      if (ns < 0) ns = 0;
      left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      limit = &left;
    }
    pollfd p{fd, POLLIN, 0};
    int r = ppoll(&p, 1, limit, &old);
    if (r != 0 && !(r < 0 && errno == EINTR)) {
      result = 1;  // input, an end, or an error the read will meet
      break;
    }
    if (r == 0) {
      result = 0;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

bool breakflag() { return breakseen != 0; }
void raisebreak() { breakseen = 1; }
void clearbreakflag() { breakseen = 0; }

}  // namespace dlr
