// The terminal as the Console's screen: one buffered writer on a file
// descriptor (standard output), code page 437 shown as glyphs, the
// programs' 80 x screenRows screen kept in the terminal's top-left corner
// and repainted whenever the terminal was disturbed. Off a terminal the
// same writer gives the Console's bytes as they are, or plain lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "common/terminal/renderer.h"

namespace dlr {

/// True when the locale's codeset (LC_CTYPE from the environment) is UTF-8.
bool utf8terminal();

/// The notice for a terminal smaller than the screen: the size it needs
/// and the size it has.
std::string sizenotice(int neededRows, int rows, int columns);

/// What the descriptor is and how the screen is written to it.
enum class ScreenOutput {
  /// A terminal: the programs' screen, its size followed, repainted after
  /// a resize or a resume, and what it showed kept in its scrollback.
  Terminal,
  /// A file or a pipe: exactly the Console's bytes, nothing drawn or
  /// inserted (no glyphs, no cursor addressing, no repaint).
  Exact,
  /// A file or a pipe: plain lines, without the Console's escape sequences
  /// and beeps, every line ending in LF.
  Plain,
};

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, bool utf8, ScreenOutput output = ScreenOutput::Terminal)
      : fd(fd), utf8(utf8), output(output) {}
  /// Takes a terminal as the programs' screen: what it showed is scrolled
  /// up into its scrollback, its scrolling region set to the screen's rows,
  /// and the size notice shown when it is too small. Nothing off a
  /// terminal.
  void begin();
  void text(std::string_view bytes) override;
  void rowtext(std::string_view bytes, int column) override;
  void control(std::string_view bytes) override;
  void frame(const VideoFrame& f) override;
  void shadow(const VideoFrame& f) override;
  /// Sends everything buffered; first, when the terminal was resized or
  /// resumed meanwhile, the scrolling region again and (while the last
  /// frame or shadow is what the screen holds) the screen repainted. In
  /// the background of its terminal it sends nothing.
  void flush() override;
  int screenrows(int configured) override;
  void linewrap() override;
  void clearing(const VideoFrame& f) override;
  /// Before the terminal is left to someone else (a shell): default
  /// attributes, whole-screen scrolling, lines that wrap, the cursor shown,
  /// everything flushed; the next frame repaints every cell.
  void release();
  /// The terminal is back after release (a shell ended): the scrolling
  /// region again, and the screen repainted at the next frame.
  void resume();
  /// At exit: as release. When the program's last act was to clear the
  /// screen, the screen it cleared is shown again and scrolled up into the
  /// scrollback first, and the terminal is left blank in its own colours.
  void finish();
  /// What is buffered and not yet written.
  const std::string& buffered() const { return pending; }

 private:
  void leaveframes();
  void writeout();
  void measure();
  bool small() const;
  int drawrows() const;
  void setregion();
  void setwrap();
  void notice();
  void scrollout(int rows);
  void checkscreen();
  void refit();
  void keep(const VideoFrame& f, bool dos);
  void repaint();
  void plaincontrol(std::string_view bytes);

  int fd;
  bool utf8;
  ScreenOutput output;
  std::string pending;
  Renderer renderer;
  bool framed = false;  // a frame was drawn since the last text or control

  bool tty = false;                // begun on a terminal, managed as the screen
  int termrows = 0, termcols = 0;  // the terminal's size; 0 unknown
  int configured = 25;             // the rows the configuration asks for
  int modelrows = 25;              // rows of the programs' screen
  bool wrapoff = false;            // autowrap off: the terminal is narrower than the screen
  unsigned seen = 0;               // screen events handled
  bool repaintdue = false;
  // The last frame or shadow, for a repaint; `current` while nothing was
  // written outside it since.
  std::vector<uint8_t> cells;
  VideoFrame model;
  bool modeldos = false;
  bool current = false;
  // The screen as it was before the Console last cleared it.
  std::vector<uint8_t> before;
  VideoFrame beforeclear;
  bool crheld = false;  // Plain: a CR that a LF may follow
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
