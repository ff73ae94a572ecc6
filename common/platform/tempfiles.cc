#include "common/platform/tempfiles.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dlr {

namespace {

// A save holds one file at a time; a few places spare.
constexpr int Places = 4;

struct HeldFile {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};

// The signal state of the saves. A place's path is complete before `used`
// says so, and the handlers read nothing else.
struct TempFiles {
  HeldFile files[Places];
  int holding = 0;  // files held, changed by the program only
  bool ours[NSIG];  // the signals whose handler the holding put there
};
TempFiles temps;

// The signals whose default action ends the process (and the faults, whose
// handler runs before the fault repeats).
constexpr int endingsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,   SIGBUS, SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,   SIGSTKFLT, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

// Removes the files, then lets the signal do what it would have done: with
// the default action back it is delivered again once this returns.
void onending(int sig) {
  int saved = errno;
  removetempfiles();
  redeliverdefault(sig);
  errno = saved;
}

template <typename F>
void foreachending(F f) {
  for (int sig : endingsignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

bool atdefault(const struct sigaction& sa) { return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL; }
bool atours(const struct sigaction& sa) { return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == onending; }

// Only signals left at their default action: a program's own handlers
// (the terminal's) remove the files themselves, and ignored ones stay so.
// The handler is put in and the old one looked at in one call (one of
// the program's own, rarely there, goes straight back), and the signals
// wait meanwhile: each is at its old handler or at ours.
void installhandlers() {
  DeferredSignals wait;
  struct sigaction sa {};
  sa.sa_handler = onending;
  sigemptyset(&sa.sa_mask);
  foreachending([&](int sig) {
    struct sigaction old {};
    temps.ours[sig] = sigaction(sig, &sa, &old) == 0;
    if (!temps.ours[sig] || atdefault(old)) return;
    sigaction(sig, &old, nullptr);
    temps.ours[sig] = false;
  });
}

// The default action back where ours still is; a handler put there since
// stays.
void removehandlers() {
  DeferredSignals wait;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  foreachending([&](int sig) {
    if (!temps.ours[sig]) return;
    temps.ours[sig] = false;
    struct sigaction now {};
    if (sigaction(sig, &dfl, &now) != 0 || atours(now)) return;
    sigaction(sig, &now, nullptr);
  });
}

}  // namespace

bool holdtempfile(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  for (HeldFile& f : temps.files) {
    if (f.used) continue;
    std::memcpy(f.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    f.used = 1;
    if (temps.holding++ == 0) installhandlers();
    return true;
  }
  return false;
}

void releasetempfile(const std::string& path) {
  for (HeldFile& f : temps.files) {
    if (!f.used || path != f.path) continue;
    f.used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--temps.holding == 0) removehandlers();
    return;
  }
}

void removetempfiles() {
  for (HeldFile& f : temps.files)
    if (f.used) unlink(f.path);
}

void redeliverdefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

DeferredSignals::DeferredSignals() {
  sigset_t all;
  sigfillset(&all);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, fault);
  sigprocmask(SIG_BLOCK, &all, &saved);
}

DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

}  // namespace dlr
