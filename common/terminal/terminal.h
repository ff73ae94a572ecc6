// The process's terminal: raw input mode, the mode found at start put back
// on every way out, job control, the screen events that signals report,
// and the break flag that SIGINT raises.
#pragma once

#include <termios.h>

#include <string_view>

namespace dlr {

/// The raw input mode made from the mode found: no ICANON, ECHO, ISIG,
/// IEXTEN, IXON or ICRNL, reads of one byte at least; output processing as
/// it was.
termios rawmode(const termios& found);

/// Installs the signal handlers, once (a second call does nothing):
/// - SIGINT raises the break flag; SIGXFSZ makes the write fail instead.
/// - Every signal whose default action ends the process (SIGTERM, SIGHUP,
///   SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
///   SIGPROF, SIGPWR, SIGSYS, SIGTRAP, SIGIO, SIGSTKFLT, the real-time
///   signals, and the crashes SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
///   removes a save's temporary files, puts the terminal back and then
///   ends the process by that signal.
/// - When standard input is a terminal its mode is kept and raw mode set;
///   SIGTSTP, SIGTTIN and SIGTTOU put the terminal back and stop; SIGCONT
///   in the foreground enters raw mode again and reports a screen event, as
///   SIGWINCH does; in the background it does neither.
/// A signal found ignored at start stays ignored (SIGINT excepted).
void startterminal();

/// True when startterminal found a terminal on standard input.
bool terminalkept();

/// Puts the mode found at start back; nothing when there was no terminal.
/// Safe inside a signal handler, and as often as wanted.
void restoreterminal();

/// The mode found at start back while another program uses the terminal;
/// resumeterminal enters raw mode again. A SIGCONT in between leaves the
/// mode alone.
void suspendterminal();
void resumeterminal();

/// What puts a terminal's screen back as the shell expects it: the
/// scrolling region over the whole screen (the cursor kept where it is),
/// default attributes (SGR 0), lines that wrap at the right margin and the
/// cursor shown.
constexpr std::string_view ScreenReset =
    "\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m\x1b[?7h\x1b[?25h";

/// The display says that standard output is a terminal whose screen it has
/// changed: the signals that end or stop the program then write
/// ScreenReset to it first.
void keepscreen();

/// A count of the screen events so far: a resize (SIGWINCH) or a resume in
/// the foreground (SIGCONT, also `fg` after `bg`) adds one. Whoever repaints
/// compares it with the count it saw last.
unsigned screenevents();

/// False while the program runs in the background of its terminal (after
/// `bg`, or `kill -CONT` of a stopped job the shell keeps in the
/// background): it then draws nothing and touches no terminal setting.
/// Taken at start and at every SIGCONT.
bool terminalforeground();

/// Called with output due on a terminal the program runs in the background
/// of: stops as a background write does (SIGTTOU) until the shell brings it
/// to the foreground. Returns at once in the foreground, and where the
/// stop is refused (a process group no shell looks after).
void awaitforeground();

/// Waits until fd has input or timeoutms have passed (negative: no limit).
/// 1 when there is input (or the descriptor ended or failed), 0 when the
/// time ran out, -1 when a screen event came since *seen (then *seen is
/// brought up to date). Other signals do not end the wait.
int waitinput(int fd, int timeoutms, unsigned* seen);

/// The break flag, raised by SIGINT and by a Ctrl-C taken from the input.
bool breakflag();
void raisebreak();
void clearbreakflag();

}  // namespace dlr
