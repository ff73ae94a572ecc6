// The process's terminal: raw input mode, the mode found at start put back
// on every way out, and the break flag that SIGINT raises.
#pragma once

#include <termios.h>

namespace dlr {

/// The raw input mode made from the mode found: no ICANON, ECHO, ISIG,
/// IEXTEN, IXON or ICRNL, reads of one byte at least; output processing as
/// it was.
termios rawmode(const termios& found);

/// Installs the SIGINT handler that raises the break flag. When standard
/// input is a terminal, also keeps its mode, puts it into raw mode and
/// installs the handlers that put the kept mode back at exit, on SIGTERM,
/// SIGHUP, SIGQUIT and SIGPIPE (then the signal ends the process as it
/// would have) and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
/// re-raised). A second call does nothing.
void startterminal();

/// True when startterminal found a terminal on standard input.
bool terminalkept();

/// Puts the mode found at start back; nothing when there was no terminal.
/// Safe inside a signal handler, and as often as wanted.
void restoreterminal();

/// The mode found at start back while another program uses the terminal;
/// resumeterminal enters raw mode again.
void suspendterminal();
void resumeterminal();

/// The break flag, raised by SIGINT and by a Ctrl-C taken from the input.
bool breakflag();
void raisebreak();
void clearbreakflag();

}  // namespace dlr
