// DLRLIST's main menu: the menu screen and its prompt, one key per pass,
// the command table with its guards, and the commands that need no report
// (statistics, the DOS shell, expert mode, the ways out).
#pragma once

#include <cstdint>
#include <string_view>

#include "dlrlist/lister.h"

namespace dlr {

/// The menu text, one line each; the key letters stand between the
/// highlight switches.
extern const std::string_view MenuLines[6];
constexpr std::string_view MenuPrompt = "Enter option 1-9,B,C,D,G,L,O,Q,R,S,V,X: ";
/// The prompt's row with the menu shown; in expert mode it is the top row.
constexpr int MenuPromptRow = 7;

/// One pass of the main loop: the menu or just the prompt, one key, the
/// wipe of what the last command left below the prompt, and the command.
void menupass(Lister& l);

/// The main loop; it ends the program by the exit path (Q, Ctrl-Q).
[[noreturn]] void menuloop(Lister& l);

/// Runs the command of an upper-cased key with its guard; "What?" for a key
/// that is no command.
void runcommand(Lister& l, int key);

/// D: the catalogue's counts, the limits and the free memory, left below
/// the prompt.
void showstatistics(Lister& l);

/// S: an interactive command interpreter, the console in the mode found at
/// start while it runs.
void dosshell(Lister& l);

/// Q answered yes, Ctrl-Q: the console as found, the screen cleared, and
/// the program ends with status 0 (the host's exit does not return). The
/// catalogue is never saved: DLRLIST does not change it.
void leavelister(Lister& l);

}  // namespace dlr
