// The real host of the interactive programs (DLRLIST, DLRNOTES, DLRJOIN):
// the process's terminal, with the platform's files, clock, printer and
// shell.
#pragma once

#include <memory>
#include <string_view>

#include "common/platform/host.h"

namespace dlr {

/// What an interactive program shows on its standard output: DLRLIST and
/// DLRNOTES a screen, DLRJOIN a transcript of lines.
enum class TerminalUse { Screen, Transcript };

/// The real host on the process's terminal. Puts standard input into raw
/// mode when it is a terminal and installs the signal handlers that restore
/// it on every way out; takes a terminal on standard output as the screen
/// (what it showed scrolled into its scrollback, cleared, its scrolling
/// region set to the screen's rows). Standard output that is no terminal
/// gets exactly the Console's bytes (a Screen program says so once on
/// standard error, naming itself `program`) or, for a Transcript, plain
/// lines. A Screen program on a terminal whose TERM is unset or "dumb" is
/// refused: a one-line message on standard error and exit status 2.
std::unique_ptr<Host> makerealhost(TerminalUse use, std::string_view program);

}  // namespace dlr
