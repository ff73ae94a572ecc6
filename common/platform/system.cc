/*
 * Reads time, free memory and the environment straight from the operating system, keeping no state
 * between calls. systemnow takes one clock reading and has localdatetime split its seconds.
 * systemmemory turns to the page counts when /proc/meminfo yields nothing.
 */
#include "common/platform/system.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace dlr {

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read. Read
// straight into a buffer on the stack: the programs ask before every typed
// answer.
uint64_t memavailable() {
  int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[8192];
  size_t have = 0;
  for (ssize_t n; have < sizeof text - 1; have += static_cast<size_t>(n)) {
    n = ::read(fd, text + have, sizeof text - 1 - have);
    if (n < 0 && errno == EINTR) n = 0;
    if (n <= 0) break;
  }
  ::close(fd);
  text[have] = 0;
  // The newline ties the key to the start of a line.
  constexpr std::string_view Key = "\nMemAvailable:";
  const char* at = std::strstr(text, Key.data());
  if (!at) return 0;
  char* end = nullptr;
  const unsigned long long kb = std::strtoull(at + Key.size(), &end, 10);
  // An unmoved end means no digits followed; 2048 kB gives 2097152.
  return end == at + Key.size() ? 0 : static_cast<uint64_t>(kb) * 1024;
}

}  // namespace

DateTime localdatetime(time_t seconds) {
  tm t{};
  localtime_r(&seconds, &t);
  DateTime d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  d.weekday = t.tm_wday;
  return d;
}

DateTime systemnow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  DateTime d = localdatetime(ts.tv_sec);
  // Whole division keeps this in 0 to 99: 999999999 ns gives 99.
  d.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return d;
}

void systemsleep(int ms) {
  if (ms <= 0) return;
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000};
  // An interrupted nanosleep leaves the unslept time in left, so the retry doesn't start over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint64_t systemmemory() {
  if (uint64_t m = memavailable()) return m;
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

std::optional<std::string> systemgetenv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  // A variable set to nothing gives an empty string, not nullopt.
  return std::string(v);
}

}  // namespace dlr
