#include "common/platform/screen.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "common/platform/cp437.h"
#include "common/platform/terminal.h"

namespace dlr {

namespace {

// Output beyond this is written at once, so that a long report shown on the
// screen does not pile up in memory (each page of it is one to fault in).
constexpr size_t FlushAt = 16 * 1024;

constexpr int ScreenColumns = 80;

std::string number(int n) { return std::to_string(n); }

}  // namespace

std::string sizenotice(int screenRows, int rows, int columns) {
  return "Needs a terminal of " + number(ScreenColumns) + " x " + number(screenRows) + " or more; this one is " +
         number(columns) + " x " + number(rows);
}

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

void TerminalDisplay::begin() {
  if (!isatty(fd)) return;
  tty = true;
  keepscreen();
  seen = screenevents();
  measure();
  pending += "\x1b[0m\x1b[H\x1b[2J";
  setregion();
  if (toosmall()) notice();
}

void TerminalDisplay::measure() {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    termrows = ws.ws_row;
    termcols = ws.ws_col;
  } else {
    termrows = termcols = 0;
  }
}

bool TerminalDisplay::toosmall() const {
  return termrows > 0 && (termrows < screenrows || termcols < ScreenColumns);
}

// The cursor is kept: setting the region alone would send it home.
void TerminalDisplay::setregion() {
  if (!tty) return;
  if (termrows > screenrows)
    pending += "\x1b" "7\x1b[1;" + number(screenrows) + "r\x1b" "8";
  else
    pending += "\x1b" "7\x1b[r\x1b" "8";
}

// On the terminal's last row, the cursor and attributes kept.
void TerminalDisplay::notice() {
  std::string text = sizenotice(screenrows, termrows, termcols);
  if (static_cast<int>(text.size()) >= termcols) text.resize(static_cast<size_t>(termcols - 1));
  pending += "\x1b" "7\x1b[" + number(termrows) + ";1H\x1b[0m" + text + "\x1b[K\x1b" "8";
}

void TerminalDisplay::checkscreen() {
  if (!tty) return;
  unsigned now = screenevents();
  if (now == seen) return;
  seen = now;
  measure();
  setregion();
  repaintdue = true;
  if (toosmall()) notice();
}

void TerminalDisplay::keep(const VideoFrame& f, bool dos) {
  const uint8_t* end = f.cells + static_cast<size_t>(f.rows) * ScreenColumns * 2;
  cells.assign(f.cells, end);
  model = f;
  model.cells = cells.data();
  modeldos = dos;
  current = true;
  if (f.rows != screenrows) {
    screenrows = f.rows;
    setregion();
    if (toosmall()) notice();
  }
}

// Every cell of the model, drawn on a cleared terminal.
void TerminalDisplay::repaint() {
  repaintdue = false;
  renderer.invalidate();
  renderer.draw(model, utf8, pending, termrows, termcols);
  if (modeldos) {
    // DOS calls go on from here in the attribute their output is in, and
    // their next bytes need no reset before them.
    pending += sgrfor(model.attribute, false);
    renderer.attributesreset();
    renderer.invalidate();
    framed = false;
  } else {
    framed = true;
  }
  if (toosmall()) notice();
}

void TerminalDisplay::text(std::string_view bytes) {
  leaveframes();
  current = false;
  appendglyphs(pending, bytes, utf8);
  if (pending.size() >= FlushAt) writeout();
}

void TerminalDisplay::control(std::string_view bytes) {
  // A beep changes nothing on the screen: the frame shown stays valid.
  if (bytes.find_first_not_of('\a') != std::string_view::npos) {
    leaveframes();
    current = false;
  }
  pending.append(bytes);
  if (pending.size() >= FlushAt) writeout();
}

void TerminalDisplay::frame(const VideoFrame& f) {
  if (!f.cells || f.rows <= 0) return;
  checkscreen();
  keep(f, false);
  if (repaintdue) {
    repaint();
    return;
  }
  if (renderer.draw(f, utf8, pending, termrows, termcols) && toosmall()) notice();
  framed = true;
}

void TerminalDisplay::shadow(const VideoFrame& f) {
  if (!f.cells || f.rows <= 0) return;
  checkscreen();
  keep(f, true);
  if (repaintdue) repaint();
}

void TerminalDisplay::flush() {
  checkscreen();
  if (repaintdue && current) repaint();
  writeout();
}

void TerminalDisplay::writeout() {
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
  if (tty) pending += ScreenReset;
  writeout();
  repaintdue = tty;
}

void TerminalDisplay::resume() {
  if (!tty) return;
  seen = screenevents();
  measure();
  setregion();
  repaintdue = true;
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
