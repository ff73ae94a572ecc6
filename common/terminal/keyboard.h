// The keyboard on a file descriptor (standard input): bytes decoded into PC
// key codes and handed out the way DOS function 07h does.
#pragma once

#include <functional>
#include <string>

#include "common/platform/host.h"
#include "common/terminal/keys.h"

namespace dlr {

/// Bytes of a file descriptor, read ahead into a buffer.
class FdInput : public ByteSource {
 public:
  explicit FdInput(int fd);
  int next(int timeoutms) override;
  void putback(uint8_t b) override;
  /// Reads what has arrived without waiting; false once input has ended.
  bool fill();
  /// True when a byte is buffered.
  bool ready() const { return pos < buf.size(); }
  size_t buffered() const { return buf.size() - pos; }
  /// Takes every buffered b out of the input; true when there was one.
  bool takeout(uint8_t b);
  void discard() { buf.clear(), pos = 0; }
  bool ended() const { return atend; }
  /// Called when a resize or a resume comes while a read waits; the wait
  /// goes on afterwards.
  std::function<void()> onscreenevent;

 private:
  bool readsome();
  /// Waits for input as next does; false when the time ran out.
  bool await(int timeoutms);

  int fd;
  unsigned seen;
  std::string buf;
  size_t pos = 0;
  bool atend = false;
};

/// The keyboard of a host. Before it waits for a key or looks at the input
/// it flushes the host's display, and flushes it again when the terminal
/// is resized or resumed during the wait (which repaints it); a character
/// code page 437 lacks beeps there; end of input ends the program through
/// the host with status 1.
class TerminalKeyboard : public Keyboard {
 public:
  /// tty: the descriptor is a terminal, whose type-ahead flushinput drops.
  TerminalKeyboard(Host& host, int fd, bool tty) : host(host), fd(fd), tty(tty), input(fd) {
    input.onscreenevent = [this] { this->host.display().flush(); };
  }
  int readchar() override;
  bool keystatus() override;
  void flushinput() override;

 private:
  Host& host;
  int fd;
  bool tty;
  FdInput input;
  KeyDecoder decoder;
  int scan = -1;  // the scan code still due after a 0
};

}  // namespace dlr
