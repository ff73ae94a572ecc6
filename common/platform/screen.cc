#include "common/platform/screen.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "common/platform/cp437.h"

namespace dlr {

namespace {

// Output beyond this is written at once, so that a long report shown on the
// screen does not pile up in memory.
constexpr size_t FlushAt = 64 * 1024;

}  // namespace

// The locale is only asked for its codeset and then put back: the programs
// upper-case code page 437 bytes, which another locale's character classes
// would change.
bool utf8terminal() {
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = was ? was : "C";
  std::setlocale(LC_CTYPE, "");
  const char* set = nl_langinfo(CODESET);
  bool utf8 = set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

void TerminalDisplay::leaveframes() {
  if (!framed) return;
  framed = false;
  if (renderer.attributesset()) {
    pending += "\x1b[0m";
    renderer.attributesreset();
  }
  renderer.invalidate();
}

void TerminalDisplay::text(std::string_view bytes) {
  leaveframes();
  for (char c : bytes) appendglyph(pending, static_cast<uint8_t>(c), utf8);
  if (pending.size() >= FlushAt) flush();
}

void TerminalDisplay::control(std::string_view bytes) {
  // A beep changes nothing on the screen: the frame shown stays valid.
  if (bytes.find_first_not_of('\a') != std::string_view::npos) leaveframes();
  pending.append(bytes);
  if (pending.size() >= FlushAt) flush();
}

void TerminalDisplay::frame(const VideoFrame& f) {
  renderer.draw(f, utf8, pending);
  framed = true;
}

void TerminalDisplay::flush() {
  size_t done = 0;
  while (done < pending.size()) {
    ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
    } else {
      break;  // the terminal is gone: what is left cannot be shown anywhere
    }
  }
  pending.clear();
}

void TerminalDisplay::release() {
  leaveframes();
  flush();
}

size_t DisplayStream::write(const void* buf, size_t n) {
  std::string_view bytes(static_cast<const char*>(buf), n);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    display.text(bytes.substr(start, i - start));
    display.control(bytes.substr(i, 1));
    start = i + 1;
  }
  display.text(bytes.substr(start));
  return n;
}

bool DisplayStream::flush() {
  display.flush();
  return true;
}

}  // namespace dlr
