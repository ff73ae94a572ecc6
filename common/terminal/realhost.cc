// The real host: the process's terminal, the Linux file system, the clock.
#include "common/terminal/realhost.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/files.h"
#include "common/platform/realservices.h"
#include "common/platform/system.h"
#include "common/platform/tempfiles.h"
#include "common/terminal/keyboard.h"
#include "common/terminal/screen.h"
#include "common/terminal/terminal.h"

namespace dlr {

namespace {

/// TERM names no terminal that understands the screen's sequences.
bool dumbterminal() {
  std::optional<std::string> term = systemgetenv("TERM");
  return !term || term->empty() || *term == "dumb";
}

// Runs before startterminal, so the message goes out while the terminal is still in the mode the
// program found it in.
void tell(std::string_view program, std::string_view text) {
  std::string line = std::string(program) + ": " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Joins screen, keyboard, files and platform calls into one Host. The members are built in the
// order of their declaration: out refers to screen and must stay below it, and keys receives the
// host while disk and out do not exist yet.
class RealHost : public Host {
 public:
  explicit RealHost(ScreenOutput output)
      : screen(STDOUT_FILENO, utf8terminal(), output),
        keys(*this, STDIN_FILENO, terminalkept()),
        disk(makehostfiles(systemgetenv)),
        out(screen) {
    screen.begin();
  }
  ~RealHost() override {
    screen.finish();
    restoreterminal();
  }

  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  Files& files() override { return *disk; }
  Stream& standardoutput() override { return out; }

  DateTime now() override { return systemnow(); }
  void sleepms(int ms) override {
    // Output still held back would otherwise stay unseen for the whole sleep.
    screen.flush();
    systemsleep(ms);
  }
  uint64_t availablememory() override { return systemmemory(); }
  std::optional<std::string> getenv(const std::string& name) override { return systemgetenv(name); }
  bool breakraised() override { return breakflag(); }
  void clearbreak() override { clearbreakflag(); }
  // The qualifier matters: the plain name would find this method again and recurse without end.
  void raisebreak() override { dlr::raisebreak(); }

  // std::exit unwinds no stack, so a host owned by a local variable never reaches its destructor.
  // The same two closing steps are therefore taken here, screen first, after the temporary files
  // are removed.
  [[noreturn]] void exitprogram(int status) override {
    removetempfiles();
    screen.finish();
    restoreterminal();
    std::exit(status);
  }

  void suspendterminal() override {
    screen.release();
    dlr::suspendterminal();
  }
  void resumeterminal() override {
    // The reverse of suspendterminal: the terminal is taken back first, then the screen measures
    // it anew and marks itself for a repaint.
    dlr::resumeterminal();
    screen.resume();
  }
  int runshell() override { return runhostshell(*this); }
  std::unique_ptr<Stream> openprinter(std::string& why) override {
    return openhostprinter(*this, why);
  }

 private:
  TerminalDisplay screen;
  TerminalKeyboard keys;
  std::unique_ptr<Files> disk;
  DisplayStream out;
};

}  // namespace

std::unique_ptr<Host> makerealhost(TerminalUse use, std::string_view program) {
  bool terminal = isatty(STDOUT_FILENO) == 1;
  if (use == TerminalUse::Screen && terminal && dumbterminal()) {
    tell(program,
         "TERM is unset or \"dumb\": the screen needs a terminal with cursor addressing, such as "
         "TERM=xterm");
    std::exit(2);
  }
  ScreenOutput output = ScreenOutput::Terminal;
  // Exact and Plain are for redirected output. A Transcript on a terminal keeps the Terminal mode,
  // and its TERM is not checked.
  if (use == TerminalUse::Screen && !terminal) {
    output = ScreenOutput::Exact;
    tell(program, "standard output is not a terminal: the screen goes to it byte for byte");
  } else if (use == TerminalUse::Transcript && !terminal) {
    output = ScreenOutput::Plain;
  }
  // Must precede the host, whose constructor asks terminalkept() and begins the screen.
  startterminal();
  return std::make_unique<RealHost>(output);
}

}  // namespace dlr
