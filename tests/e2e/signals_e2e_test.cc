// The three programs and the signals a terminal user can send: every
// signal whose default action ends a process, a crash included, ends the
// program by that signal with the terminal mode it found at start and the
// screen's defaults put back; SIGINT never ends one, and during a report
// it leads to the abort question; the end of keyboard input ends with
// status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <memory>

#include "tests/e2e/pty.h"
#include "tests/e2e/waiting.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"

namespace dlr::e2e {
namespace {

/// A program and the first question it waits at.
struct Program {
  std::string name;
  std::string path;
  std::vector<std::string> args;
  std::string prompt;
};

const Program Join{"dlrjoin", DLR_DLRJOIN, {}, "Enter name of first input database: "};
const Program Notes{
    "dlrnotes", DLR_DLRNOTES, {}, "Name of input file (default DISKLORE.DIR), ESC to abort:"};
const Program List{
    "dlrlist", DLR_DLRLIST, {"*", "X.DIR"}, "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X:"};

const std::string PrinterPipe = "PRINTER";
/// A pipe holds 64 KiB.
constexpr int PipeNearlyFull = 60000;
/// A report far longer than the pipe and the program's output buffer
/// together: its disk lines are longer than MinLine bytes.
constexpr unsigned ReportDisks = 8000;
constexpr unsigned MinLine = 60;

/// One run in its own directory, with a configuration file and the
/// catalogue X.DIR there; the printer is the named pipe PRINTER.
struct Session {
  explicit Session(unsigned disks = 3) {
    writeconfig(dir, "DISKLORE.CNF", [&](Config& cfg, Console&) {
      cfg.maxDisks = cfg.maxFiles = static_cast<uint16_t>(std::max(disks, 100u));
    });
    std::string description;
    for (unsigned d = 0; d < disks; ++d)
      description += "disk D" + std::to_string(d) + "\nfile F.TXT\n";
    EXPECT_TRUE(writefixture(dir, "X.DIR", description));
  }

  ~Session() {
    if (printer >= 0) close(printer);
  }

  /// Starts the program and waits for its first question, in raw mode.
  bool start(const Program& p) { return launch(p) && ready(p); }

  /// Starts the program.
  bool launch(const Program& p) {
    Launch how;
    how.program = p.path;
    how.args = p.args;
    how.dir = dir.dir;
    how.env = {{"DLRPRN", dir.path(PrinterPipe)}};
    // DLRLIST's banner pause is short with DLRICNF set, DLRNOTES's without.
    if (p.name == "dlrlist") how.env.emplace_back("DLRICNF", "DISKLORE.CNF");
    std::string error;
    if (!term.start(how, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }

  /// Waits until the program waits at its first question, in raw mode.
  bool ready(const Program& p) { return atprompt(p.prompt) && inmode(false); }

  /// Waits until the program waits at the question.
  bool atprompt(std::string_view prompt) {
    bool ok = waitingat(term, prompt);
    if (!ok) ADD_FAILURE() << "not waiting at \"" << prompt << "\" in\n" << term.screen.text();
    return ok;
  }

  /// The terminal is (or is not) in the mode found at start.
  bool inmode(bool startmode) const {
    termios now;
    bool ok = term.mode(&now) && samemode(now, term.startmode()) == startmode;
    if (!ok)
      ADD_FAILURE() << "mode now " << describemode(now) << ", at start "
                    << describemode(term.startmode());
    return ok;
  }

  /// The printer as a pipe that nobody drains until the test does, so a
  /// report to it stops in the middle once the pipe is full.
  bool makeprinter() {
    if (mkfifo(dir.path(PrinterPipe).c_str(), 0600) != 0) return false;
    printer = open(dir.path(PrinterPipe).c_str(), O_RDONLY | O_NONBLOCK);
    return printer >= 0;
  }

  /// True once the pipe is full: the report waits to write its next line.
  bool printerfull() const {
    int n = 0;
    return ioctl(printer, FIONREAD, &n) == 0 && n >= PipeNearlyFull;
  }

  /// Reads what the printer got so far.
  size_t drain() {
    char buf[4096];
    ssize_t n;
    while ((n = read(printer, buf, sizeof buf)) > 0) printed += static_cast<size_t>(n);
    return printed;
  }

  /// Asks for the volume list on the printer: all disks, in name order,
  /// without comments, after the "Ready printer" key.
  bool printvolumes() {
    term.type("v");
    if (!atprompt("Enter option 0,1,2,U, ESC to abort:")) return false;
    term.type("0");
    if (!atprompt("Print comments? (Y/N):")) return false;
    term.type("n");
    if (!atprompt("Output to Printer, Screen, Disk or Export (P/S/D/E)?")) return false;
    term.type("p");
    if (!atprompt("Ready printer - hit any key")) return false;
    term.type(" ");
    return true;
  }

  TempDir dir;
  PtyProcess term;
  int printer = -1;
  size_t printed = 0;
};

TEST(Signals, EverySignalThatEndsAProgramPutsTheTerminalBackFirst) {
  const int signals[] = {SIGTERM, SIGHUP,    SIGQUIT,   SIGUSR1,  SIGUSR2,  SIGALRM,
                         SIGXCPU, SIGVTALRM, SIGPROF,   SIGPWR,   SIGSYS,   SIGTRAP,
                         SIGIO,   SIGPIPE,   SIGSTKFLT, SIGRTMIN, SIGRTMAX, SIGSEGV,
                         SIGBUS,  SIGFPE,    SIGILL,    SIGABRT};
  for (const Program* p : {&Join, &Notes, &List}) {
    // One run for each signal, all started together.
    std::vector<std::unique_ptr<Session>> runs;
    for (size_t i = 0; i < std::size(signals); ++i) {
      runs.push_back(std::make_unique<Session>());
      ASSERT_TRUE(runs.back()->launch(*p));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(p->name + " signal " + std::to_string(signals[i]));
      Session& r = *runs[i];
      ASSERT_TRUE(r.ready(*p));
      r.term.signal(signals[i]);
      Ending end = r.term.waitend();
      ASSERT_TRUE(end.ended);
      EXPECT_FALSE(end.exited);
      EXPECT_EQ(end.signal, signals[i]);
      EXPECT_TRUE(r.inmode(true));
      // Last on the screen: the scrolling region over it all, default
      // attributes, lines that wrap, the cursor shown.
      EXPECT_TRUE(
          r.term.received.ends_with("\x18\x1b"
                                    "7\x1b[r\x1b"
                                    "8\x1b[0m\x1b[?7h\x1b[?25h"));
    }
  }
}

TEST(Signals, TerminationInTheMiddleOfAReportPutsTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Session r(ReportDisks);
    ASSERT_TRUE(r.makeprinter());
    ASSERT_TRUE(r.start(List));
    ASSERT_TRUE(r.printvolumes());
    ASSERT_TRUE(r.term.waituntil([&] { return r.printerfull(); }));
    r.term.signal(sig);
    Ending end = r.term.waitend();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.signal, sig);
    EXPECT_TRUE(r.inmode(true));
  }
}

TEST(Signals, InterruptAtAPromptDoesNotEndTheProgram) {
  struct Case {
    const Program* program;
    std::string keys;  // what ends it afterwards
    int status;
  } cases[] = {
      {&Join, "\r", 1},     // "Need a file name!"
      {&Notes, "\x1b", 0},  // ESC at the first name: the end without saving
      {&List, "\x11", 0},   // Ctrl-Q
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program->name);
    Session r;
    ASSERT_TRUE(r.start(*c.program));
    r.term.signal(SIGINT);
    r.term.signal(SIGINT);
    EXPECT_FALSE(r.term.waitend(500).ended);
    EXPECT_TRUE(r.inmode(false));
    r.term.type(c.keys);
    Ending end = r.term.waitend(10000);
    ASSERT_TRUE(end.ended && end.exited) << r.term.screen.text();
    EXPECT_EQ(end.status, c.status);
    EXPECT_TRUE(r.inmode(true));
  }
}

TEST(Signals, InterruptDuringAReportAsksWhetherToAbortIt) {
  Session r(ReportDisks);
  ASSERT_TRUE(r.makeprinter());
  ASSERT_TRUE(r.start(List));
  ASSERT_TRUE(r.printvolumes());
  ASSERT_TRUE(r.term.waituntil([&] { return r.printerfull(); }));
  r.term.signal(SIGINT);
  // The report goes on as the printer takes its lines, until it sees the
  // break after a line.
  ASSERT_TRUE(r.term.waituntil([&] {
    r.drain();
    return r.term.screen.contains("Abort printing (Y/N)? ");
  })) << r.term.screen.text();
  r.term.type("y");
  ASSERT_TRUE(r.atprompt(List.prompt));
  r.term.pump(200);
  r.drain();
  EXPECT_LT(r.printed, ReportDisks * MinLine) << "the report was not cut short";
  r.term.type("\x11");
  Ending end = r.term.waitend(10000);
  ASSERT_TRUE(end.ended && end.exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(r.inmode(true));
}

TEST(Signals, EndOfKeyboardInputExitsOneWithTheTerminalPutBack) {
  for (const Program* p : {&Join, &Notes, &List}) {
    SCOPED_TRACE(p->name);
    Session r;
    ASSERT_TRUE(r.start(*p));
    // A terminal read that returns nothing is the end of input; the key
    // wakes the program so that its next read finds it.
    termios t;
    ASSERT_TRUE(r.term.mode(&t));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ASSERT_TRUE(r.term.setmode(t));
    r.term.type("x");
    Ending end = r.term.waitend(10000);
    ASSERT_TRUE(end.ended && end.exited) << r.term.screen.text();
    EXPECT_EQ(end.status, 1);
    EXPECT_TRUE(r.inmode(true));
  }
}

}  // namespace
}  // namespace dlr::e2e
