#include "common/platform/tempfiles.h"

#include <limits.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dlr {

namespace {

constexpr size_t SuffixLength = 6;
// Between the file's name and the random suffix, so that no name a user
// gives a file of their own ("X.DIR.backup") is ever taken for one of ours.
constexpr std::string_view TempMark = ".dlrtmp.";
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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
constexpr int endingsignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                 SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                 SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                 SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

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

bool atdefault(const struct sigaction& sa) {
  return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL;
}
bool atours(const struct sigaction& sa) {
  return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == onending;
}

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
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
    sigdelset(&all, fault);
  sigprocmask(SIG_BLOCK, &all, &saved);
}

DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

std::string tempnamefor(const std::string& path) {
  unsigned char bytes[SuffixLength];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long x = static_cast<unsigned long long>(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                           static_cast<unsigned long long>(getpid());
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(x >> 56);
      x = x * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  std::string name = path + std::string(TempMark);
  for (unsigned char b : bytes) name += Letters[b % (sizeof Letters - 1)];
  return name;
}

bool istempname(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + TempMark.size() + SuffixLength || !entry.starts_with(base))
    return false;
  entry.remove_prefix(base.size());
  if (!entry.starts_with(TempMark)) return false;
  entry.remove_prefix(TempMark.size());
  return entry.find_first_not_of(Letters) == std::string_view::npos;
}

}  // namespace dlr
