// The host services that need no terminal: the clock, the memory count and
// the environment, shared by the interactive and the command-line hosts.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// The local date and time.
DateTime systemnow();
/// The local date and time of a moment in seconds since 1970.
DateTime localdatetime(time_t seconds);
/// Sleeps ms milliseconds (none for 0 or less), through interruptions.
void systemsleep(int ms);
/// MemAvailable, else the free pages; 0 when neither can be read.
uint64_t systemmemory();
std::optional<std::string> systemgetenv(const std::string& name);

/// A buffered stream on an open file descriptor, which close() closes.
std::unique_ptr<Stream> makedescriptorstream(int fd, OpenMode mode);

}  // namespace dlr
