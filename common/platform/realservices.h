// The services of the real hosts that are more than a call into the
// system: the DOS shell and the printer. The real hosts implement
// Host::runshell and Host::openprinter with them; their tests run them on
// a fake host, so that only the interpreter or the printer is real.
#pragma once

#include <memory>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// The DOS shell: the interpreter named by the host's COMSPEC, else SHELL,
/// else /bin/sh, interactive on the terminal, which the host suspends while
/// it runs and takes back after. Returns 0 when it ran, 1 when it could
/// not be started.
int runhostshell(Host& host);

/// The printer "PRN": the file or device that the host's DLRPRN names,
/// opened through its files for appending, else a pipe to the spooler
/// `lp`; text mode (LF as CR LF). Null when neither can be opened; then
/// `why` tells what the user can do about it, or stays empty. close() is
/// false when the spooler failed, and complaint() then holds its first
/// line of complaint.
std::unique_ptr<Stream> openhostprinter(Host& host, std::string& why);

}  // namespace dlr
