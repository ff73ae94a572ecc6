#include "common/terminal/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/terminal/terminal.h"

namespace dlr {

namespace {

constexpr size_t ReadChunk = 256;

// The keyboard status poll reads ahead only while less than this is
// pending, so that a long report over a scripted input does not pile the
// whole script up in memory.
constexpr size_t MaxLookAhead = 4096;

// flushinput drains at most this much from a pipe or file, so that an
// endless input cannot hold it.
constexpr size_t MaxDiscard = 64 * 1024;

}  // namespace

FdInput::FdInput(int fd) : fd(fd), seen(screenevents()) {}

bool FdInput::await(int timeoutms) {
  for (;;) {
    int r = waitinput(fd, timeoutms, &seen);
    if (r >= 0) return r > 0;
    if (onscreenevent) onscreenevent();
  }
}

bool FdInput::readsome() {
  if (pos == buf.size()) discard();
  char chunk[ReadChunk];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buf.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // 0 is the end; EIO is a hung-up terminal; any other error ends too,
    // since reading on would only repeat it.
    atend = true;
    return false;
  }
}

int FdInput::next(int timeoutms) {
  if (ready()) return static_cast<uint8_t>(buf[pos++]);
  if (atend) return ByteEnd;
  if (!await(timeoutms)) return ByteTimeout;
  if (!readsome()) return ByteEnd;
  return static_cast<uint8_t>(buf[pos++]);
}

void FdInput::putback(uint8_t b) {
  if (pos > 0)
    buf[--pos] = static_cast<char>(b);
  else
    buf.insert(buf.begin(), static_cast<char>(b));
}

bool FdInput::takeout(uint8_t b) {
  auto from = buf.begin() + static_cast<std::ptrdiff_t>(pos);
  auto kept = std::remove(from, buf.end(), static_cast<char>(b));
  if (kept == buf.end()) return false;
  buf.erase(kept, buf.end());
  return true;
}

bool FdInput::fill() {
  if (atend) return false;
  pollfd p{fd, POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  if (r > 0) return readsome();
  return true;
}

int TerminalKeyboard::readchar() {
  if (scan >= 0) {
    int c = scan;
    scan = -1;
    return c;
  }
  host.display().flush();
  for (;;) {
    int key = decoder.decode(input);
    if (key == KeyEndOfInput) endofinput(host);
    if (key == KeyRejected) {
      host.display().control("\a");
      host.display().flush();
      continue;
    }
    if (key > 0xFF) {
      scan = key >> 8;
      return 0;
    }
    return key;
  }
}

bool TerminalKeyboard::keystatus() {
  // The poll comes between lines of output: what they showed is seen now.
  host.display().flush();
  if (input.buffered() < MaxLookAhead) input.fill();
  // A Ctrl-C anywhere in the type-ahead is the break: keys typed before it
  // must not hold it back until the report has ended.
  if (input.takeout(0x03)) raisebreak();
  return scan >= 0 || input.ready();
}

void TerminalKeyboard::flushinput() {
  scan = -1;
  input.discard();
  if (tty) {
    tcflush(fd, TCIFLUSH);
    return;
  }
  size_t dropped = 0;
  while (dropped < MaxDiscard && input.fill() && input.ready()) {
    dropped += input.buffered();
    input.discard();
  }
}

}  // namespace dlr
