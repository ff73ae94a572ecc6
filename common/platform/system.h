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

// The steps of the temporary files of saves, in a folder given by its
// descriptor (AT_FDCWD for the current one, the name then a path).

/// Takes the advisory lock of the file just created as `name` and open as
/// fd, without waiting, and makes sure it is still the file of that name
/// (no other process took it away for a stale one in the moment between).
/// -1 when it is not; else a second descriptor that holds the lock, or -2
/// where the file system has no locks.
int lockcreatedat(int dirfd, const std::string& name, int fd);
/// Removes a stale temporary file: a regular file with no other name that
/// no process holds locked; false, the file kept, for anything else.
bool removeunlockedat(int dirfd, const std::string& name);
/// A buffered write stream on fd that holds lockfd (from lockcreatedat)
/// until the stream is destroyed; close() closes fd.
std::unique_ptr<Stream> makelockedstream(int fd, int lockfd);

}  // namespace dlr
