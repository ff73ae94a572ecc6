// The terminal as the Console's screen: one buffered writer on a file
// descriptor (standard output), code page 437 shown as glyphs.
#pragma once

#include <string>
#include <string_view>

#include "common/platform/host.h"
#include "common/platform/renderer.h"

namespace dlr {

/// True when the locale's codeset (LC_CTYPE from the environment) is UTF-8.
bool utf8terminal();

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, bool utf8) : fd(fd), utf8(utf8) {}
  void text(std::string_view bytes) override;
  void control(std::string_view bytes) override;
  void frame(const VideoFrame& f) override;
  void flush() override;
  /// Before the terminal is left to someone else (exit, a shell): default
  /// attributes back, everything flushed, and a full redraw at the next
  /// frame.
  void release();
  /// What is buffered and not yet written.
  const std::string& buffered() const { return pending; }

 private:
  void leaveframes();

  int fd;
  bool utf8;
  std::string pending;
  Renderer renderer;
  bool framed = false;  // a frame was drawn since the last text or control
};

/// The standard output as a report stream: its bytes are shown as text,
/// but CR and LF still break the lines. Writing never fails.
class DisplayStream : public Stream {
 public:
  explicit DisplayStream(Display& d) : display(d) {}
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buf, size_t n) override;
  bool error() const override { return false; }
  void clearerror() override {}
  bool flush() override;
  bool close() override { return flush(); }

 private:
  Display& display;
};

}  // namespace dlr
