// The terminal as the Console's screen: one buffered writer on a file
// descriptor (standard output), code page 437 shown as glyphs, the
// programs' 80 x screenRows screen kept in the terminal's top-left corner
// and repainted whenever the terminal was disturbed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "common/platform/renderer.h"

namespace dlr {

/// True when the locale's codeset (LC_CTYPE from the environment) is UTF-8.
bool utf8terminal();

/// The notice for a terminal smaller than the screen: the size it needs
/// and the size it has.
std::string sizenotice(int screenRows, int rows, int columns);

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, bool utf8) : fd(fd), utf8(utf8) {}
  /// Takes the descriptor as the programs' screen when it is a terminal:
  /// clears it, sets its scrolling region to the screen's rows and shows
  /// the size notice when it is too small. Nothing on a file or a pipe.
  void begin();
  void text(std::string_view bytes) override;
  void control(std::string_view bytes) override;
  void frame(const VideoFrame& f) override;
  void shadow(const VideoFrame& f) override;
  /// Sends everything buffered; first, when the terminal was resized or
  /// resumed meanwhile, the scrolling region again and (while the last
  /// frame or shadow is what the screen holds) the screen repainted.
  void flush() override;
  /// Before the terminal is left to someone else (exit, a shell): default
  /// attributes, whole-screen scrolling, the cursor shown, everything
  /// flushed; the next frame repaints every cell.
  void release();
  /// The terminal is back after release (a shell ended): the scrolling
  /// region again, and the screen repainted at the next frame.
  void resume();
  /// What is buffered and not yet written.
  const std::string& buffered() const { return pending; }

 private:
  void leaveframes();
  void writeout();
  void measure();
  bool toosmall() const;
  void setregion();
  void notice();
  void checkscreen();
  void keep(const VideoFrame& f, bool dos);
  void repaint();

  int fd;
  bool utf8;
  std::string pending;
  Renderer renderer;
  bool framed = false;  // a frame was drawn since the last text or control

  bool tty = false;              // fd is a terminal, managed as the screen
  int termrows = 0, termcols = 0;  // the terminal's size; 0 unknown
  int screenrows = 25;           // rows of the programs' screen
  unsigned seen = 0;             // screen events handled
  bool repaintdue = false;
  // The last frame or shadow, for a repaint; `current` while nothing was
  // written outside it since.
  std::vector<uint8_t> cells;
  VideoFrame model;
  bool modeldos = false;
  bool current = false;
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
