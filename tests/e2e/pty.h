// A program run in a pseudo-terminal: keys typed into the master side, its
// output read into a Screen, its exit status and the terminal mode it left.
// Every wait has a deadline; the child is killed when the object goes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/screen.h"

namespace dlr::e2e {

/// How to start the program.
struct Launch {
  std::string program;
  std::vector<std::string> args;
  /// Working directory of the child.
  std::string dir;
  /// Added to the child's small fixed environment (PATH, HOME, TERM,
  /// LC_ALL), whose entries a name given here replaces.
  std::vector<std::pair<std::string, std::string>> env;
  /// Names taken out of the child's environment.
  std::vector<std::string> unset;
  /// When >= 0, the child's file size limit in bytes, SIGXFSZ at its
  /// default action (a program that does not catch it is killed by it).
  long fileSizeLimit = -1;
  /// The program runs as a job of a small shell that owns the terminal's
  /// session, in a process group of its own in the foreground: a stop then
  /// stops it (as under a login shell), the shell takes the terminal back,
  /// and PtyProcess::background and foreground continue it as `bg` and
  /// `fg` do.
  bool jobcontrol = false;
};

/// The argument and environment vectors of a child (the program and its
/// arguments; TERM, LC_ALL=C.UTF-8, HOME, PATH and Launch's env), built
/// before the fork.
struct ChildImage {
  explicit ChildImage(const Launch& how);
  std::vector<std::string> words, envs;
  std::vector<char*> argv, envp;
};

/// In a forked child: enters the directory, sets the file size limit and
/// runs the program; exits 126 or 127 when it cannot.
[[noreturn]] void execchild(const Launch& how, ChildImage& image);

/// How the child ended.
struct Ending {
  bool ended = false;   // false: still running at the deadline
  bool exited = false;  // ended by exit (status valid), not by a signal
  int status = -1;
  int signal = 0;
};

class PtyProcess {
 public:
  /// The terminal's size: rows x cols.
  explicit PtyProcess(int rows = 25, int cols = 80) : screen(rows, cols) {}
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  /// Opens the terminal and starts the program on it as the controlling
  /// terminal of a new session. False (with *error) when the
  /// terminal cannot be opened or the program cannot be started.
  bool start(const Launch& how, std::string* error);

  /// Writes bytes to the terminal at once (an escape sequence stays whole).
  void send(std::string_view bytes);
  /// Types the bytes one at a time with a small pause between them.
  void type(std::string_view keys, int gapms = 2);
  /// Reads the program's output into the screen for about ms milliseconds.
  void pump(int ms);
  /// Pumps until the text appears on a line of the screen's transcript;
  /// false at the deadline.
  bool waitfor(std::string_view text, int timeoutms = 5000);
  /// Pumps until done() holds; false at the deadline.
  bool waituntil(const std::function<bool()>& done, int timeoutms = 5000);
  /// Pumps until the program ends or the deadline passes.
  Ending waitend(int timeoutms = 5000);
  /// Pumps until the program has stopped (job control); false at the
  /// deadline.
  bool waitstopped(int timeoutms = 5000);
  /// Under jobcontrol: continues the stopped program in the background, the
  /// shell keeping the terminal (`bg`), or gives it the terminal and
  /// continues it (`fg`, also to a job running in the background); true
  /// once the shell saw a stopped job continue.
  bool background(int timeoutms = 5000);
  bool foreground(int timeoutms = 5000);
  /// Resizes the terminal, which sends SIGWINCH to the program.
  bool resize(int rows, int cols);
  /// Writes bytes to the terminal as another program sharing it would.
  void writeterminal(std::string_view bytes);

  /// Closes the master side: the terminal hangs up.
  void hangup();
  void signal(int sig);
  /// The terminal mode now (read through the slave side the harness keeps
  /// open); false once the terminal hung up.
  bool mode(termios* t) const;
  /// The mode the terminal had before the program started.
  const termios& startmode() const { return initial; }
  /// Changes the terminal mode under the running program.
  bool setmode(const termios& t);

  Screen screen;
  /// Every byte the program wrote, in order.
  std::string received;

 private:
  /// Under jobcontrol: reads what the shell reports of its job until the
  /// report `kind` ('S' stopped, 'C' continued, 'E' ended) or the deadline.
  bool jobreport(char kind, int timeoutms);
  bool continuejob(char command, int timeoutms);

  int master = -1, slave = -1;
  pid_t child = -1;
  Ending end;
  termios initial{};
  // The job shell, the pipe its commands go to and the one it reports on.
  pid_t shell = -1;
  int commands = -1, reports = -1;
  bool jobstopped = false;
};

/// The fields of two terminal modes that a program may change differ.
bool samemode(const termios& a, const termios& b);
/// A readable form of the fields samemode compares.
std::string describemode(const termios& t);

}  // namespace dlr::e2e
