// The real host: the process's terminal, the Linux file system, the clock.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/platform/host.h"
#include "common/platform/keyboard.h"
#include "common/platform/realservices.h"
#include "common/platform/screen.h"
#include "common/platform/system.h"
#include "common/platform/tempfiles.h"
#include "common/platform/terminal.h"

namespace dlr {

namespace {

class RealHost : public Host {
 public:
  // The terminal must already be started, as makerealhost does before constructing this.
  RealHost()
      : screen(STDOUT_FILENO, utf8terminal()),
        keys(*this, STDIN_FILENO, terminalkept()),
        disk(makehostfiles(systemgetenv)),
        out(screen) {
    screen.begin();
  }
  ~RealHost() override {
    // The screen lets go of the terminal before the terminal's own state is restored; exitprogram
    // and suspendterminal keep the same order.
    screen.release();
    restoreterminal();
  }

  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  Files& files() override { return *disk; }
  Stream& standardoutput() override { return out; }

  DateTime now() override { return systemnow(); }
  void sleepms(int ms) override {
    // Pending output is flushed first so that it is visible during the pause.
    screen.flush();
    systemsleep(ms);
  }
  uint64_t availablememory() override { return systemmemory(); }
  std::optional<std::string> getenv(const std::string& name) override { return systemgetenv(name); }
  bool breakraised() override { return breakflag(); }
  void clearbreak() override { clearbreakflag(); }
  void raisebreak() override { dlr::raisebreak(); }

  [[noreturn]] void exitprogram(int status) override {
    // std::exit does not destroy a host held by a local or heap owner, so the destructor's two
    // steps are repeated here, after the temporary files are removed.
    removetempfiles();
    screen.release();
    restoreterminal();
    std::exit(status);
  }

  void suspendterminal() override {
    screen.release();
    dlr::suspendterminal();
  }
  void resumeterminal() override {
    // Mirrors suspendterminal in reverse: the terminal comes back before the screen draws on it.
    dlr::resumeterminal();
    screen.resume();
  }
  int runshell() override { return runhostshell(*this); }
  std::unique_ptr<Stream> openprinter(std::string& why) override { return openhostprinter(*this, why); }

 private:
  // Members are built in this order and destroyed in reverse. out is constructed from screen, so
  // screen has to stay declared ahead of it.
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
