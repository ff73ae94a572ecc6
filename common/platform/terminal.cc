#include "common/platform/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/platform/tempfiles.h"

namespace dlr {

namespace {

// The break flag: the program's one mutable global, set by the SIGINT
// handler.
volatile sig_atomic_t breakseen = 0;

// The terminal mode found at start. The signal handlers need it, so it
// cannot live in an object; it is written once, before any handler that
// reads it is installed, and only read afterwards.
struct KeptMode {
  bool started = false;
  bool kept = false;
  termios found{};
};
KeptMode keptmode;

constexpr int endsignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int crashsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool setmode(const termios& mode) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0)
    if (errno != EINTR) return false;
  return true;
}

void onbreak(int) { breakseen = 1; }

// A write past the file size limit then fails (EFBIG) like one to a full
// disk, and the program's own error path runs. Caught rather than ignored,
// so that a shell or spooler started later gets the default action back.
void onfilesize(int) {}

// Puts the terminal back and lets the signal do what it would have done:
// with the default action reinstated it is delivered again once this
// handler returns (a fault repeats its instruction).
void onfatal(int sig) {
  int saved = errno;
  removetempfiles();
  restoreterminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN && sig != SIGINT) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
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
  install(SIGINT, onbreak, SA_RESTART);
  install(SIGXFSZ, onfilesize, SA_RESTART);
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &keptmode.found) != 0) return;
  keptmode.kept = true;
  for (int sig : endsignals) install(sig, onfatal, 0);
  for (int sig : crashsignals) install(sig, onfatal, 0);
  std::atexit(restoreatexit);
  setmode(rawmode(keptmode.found));
}

bool terminalkept() { return keptmode.kept; }

void restoreterminal() {
  if (keptmode.kept) setmode(keptmode.found);
}

void suspendterminal() { restoreterminal(); }

void resumeterminal() {
  if (keptmode.kept) setmode(rawmode(keptmode.found));
}

bool breakflag() { return breakseen != 0; }
void raisebreak() { breakseen = 1; }
void clearbreakflag() { breakseen = 0; }

}  // namespace dlr
