// The temporary files of the saves in progress, which a terminating signal
// removes, and the deferral of signals over a save's short rename window.
// This is signal state: the one kind of mutable global the programs keep.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

namespace dlr {

/// A name for a temporary file beside path that nobody is likely to take:
/// path.dlrtmp.XXXXXX, the six characters random.
std::string tempnamefor(const std::string& path);
/// True when entry is a name tempnamefor gives a file of that base name.
bool istempname(std::string_view entry, std::string_view base);

/// Notes a temporary file that a terminating signal or an exit is to
/// remove. While one is held, the terminating signals that would end the
/// process at their default action get a handler that removes it first.
/// False when no place is left (the file is then not removed).
bool holdtempfile(const std::string& path);
/// The file is no longer to be removed (it was renamed or removed).
void releasetempfile(const std::string& path);
/// Removes every temporary file held. Async-signal-safe: the terminating
/// signal handlers and the exits call it.
void removetempfiles();

/// For a handler of a signal whose default action ends the process: puts
/// that default action back and raises the signal again, so that it ends
/// the process once the handler returns (a fault repeats its instruction).
/// Async-signal-safe.
void redeliverdefault(int sig);

/// While it lives, every signal but the faults of the program itself waits
/// (blocked, and delivered when it goes), so that a save's steps between a
/// create and its noting, or among its renames, are never cut apart.
class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t saved;
};

}  // namespace dlr
