// The real host: the process's terminal, the Linux file system, the clock.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/platform/host.h"
#include "common/platform/keyboard.h"
#include "common/platform/screen.h"
#include "common/platform/terminal.h"

namespace dlr {

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
uint64_t memavailable() {
  std::ifstream f("/proc/meminfo");
  std::string key;
  uint64_t kb;
  while (f >> key >> kb) {
    if (key == "MemAvailable:") return kb * 1024;
    f.ignore(256, '\n');
  }
  return 0;
}

class RealHost : public Host {
 public:
  RealHost()
      : screen(STDOUT_FILENO, utf8terminal()),
        keys(*this, STDIN_FILENO, terminalkept()),
        disk(makehostfiles([](const std::string& n) { return lookup(n); })),
        out(screen) {
    screen.begin();
  }
  ~RealHost() override {
    screen.release();
    restoreterminal();
  }

  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  Files& files() override { return *disk; }
  Stream& standardoutput() override { return out; }

  DateTime now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    DateTime d;
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon + 1;
    d.day = t.tm_mday;
    d.hour = t.tm_hour;
    d.minute = t.tm_min;
    d.second = t.tm_sec;
    d.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    d.weekday = t.tm_wday;
    return d;
  }

  void sleepms(int ms) override {
    screen.flush();
    if (ms <= 0) return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  uint64_t availablememory() override {
    if (uint64_t m = memavailable()) return m;
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
  }

  std::optional<std::string> getenv(const std::string& name) override { return lookup(name); }
  bool breakraised() override { return breakflag(); }
  void clearbreak() override { clearbreakflag(); }

  [[noreturn]] void exitprogram(int status) override {
    screen.release();
    restoreterminal();
    std::exit(status);
  }

  void suspendterminal() override {
    screen.release();
    dlr::suspendterminal();
  }
  void resumeterminal() override {
    dlr::resumeterminal();
    screen.resume();
  }

 private:
  static std::optional<std::string> lookup(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }

  TerminalDisplay screen;
  TerminalKeyboard keys;
  std::unique_ptr<Files> disk;
  DisplayStream out;
};

}  // namespace

std::unique_ptr<Host> makerealhost() {
  startterminal();
  return std::make_unique<RealHost>();
}

}  // namespace dlr
