#include "common/terminal/screen.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "common/terminal/screenfit.h"
#include "common/terminal/terminal.h"
#include "common/util/cp437.h"

namespace dlr {

namespace {

// Output beyond this is written at once, so that a long report shown on the
// screen does not pile up in memory (each page of it is one to fault in).
constexpr size_t FlushAt = 16 * 1024;

// Line ends that scroll a terminal of unknown size through all its rows.
constexpr int UnknownRows = 25;

std::string number(int n) { return std::to_string(n); }

bool blank(const std::vector<uint8_t>& cells) {
  for (size_t i = 0; i < cells.size(); i += 2)
    if (cells[i] != ' ' && cells[i] != 0) return false;
  return true;
}

}  // namespace

std::string sizenotice(int neededRows, int rows, int columns) {
  return "Needs a terminal of " + number(ScreenColumns) + " x " + number(neededRows) +
         " or more; this one is " + number(columns) + " x " + number(rows);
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

// What the terminal showed goes up into its scrollback: the rest of the
// screen below the cursor is cleared, then as many line ends as the
// terminal has rows push every row down to the cursor's off its top, and
// nothing more. SGR 0 first, so the rows scrolled in are in the terminal's
// own colours.
void TerminalDisplay::begin() {
  if (output != ScreenOutput::Terminal) return;
  tty = true;
  keepscreen();
  seen = screenevents();
  measure();
  modelrows = screenrowsfor(configured, termrows, termcols);
  pending +=
      "\x1b[0m\x1b"
      "7\x1b[r\x1b"
      "8\x1b[J";
  pending.append(static_cast<size_t>(termrows > 0 ? termrows : UnknownRows), '\n');
  pending += "\x1b[H";
  setregion();
  setwrap();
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

bool TerminalDisplay::small() const { return tty && toosmall(configured, termrows, termcols); }

// The terminal rows the screen may be drawn on: all but the notice's.
int TerminalDisplay::drawrows() const { return small() ? termrows - 1 : termrows; }

// The cursor is kept: setting the region alone would send it home. On a
// terminal too small, the notice's row is outside the region, so that no
// scrolling moves it.
void TerminalDisplay::setregion() {
  if (!tty) return;
  int bottom = small() ? std::min(modelrows, termrows - 1) : modelrows;
  if (termrows > bottom && bottom > 0)
    pending +=
        "\x1b"
        "7\x1b[1;" +
        number(bottom) +
        "r\x1b"
        "8";
  else
    pending +=
        "\x1b"
        "7\x1b[r\x1b"
        "8";
}

// Narrower than the screen, the terminal must not wrap its rows: what does
// not fit on a row stays off it.
void TerminalDisplay::setwrap() {
  bool off = termcols > 0 && termcols < ScreenColumns;
  if (off == wrapoff) return;
  wrapoff = off;
  pending += off ? "\x1b[?7l" : "\x1b[?7h";
}

// On the terminal's last row, the cursor and attributes kept.
void TerminalDisplay::notice() {
  std::string text = sizenotice(neededrows(configured), termrows, termcols);
  if (static_cast<int>(text.size()) >= termcols) text.resize(static_cast<size_t>(termcols - 1));
  pending +=
      "\x1b"
      "7\x1b[" +
      number(termrows) + ";1H\x1b[0m" + text +
      "\x1b[K\x1b"
      "8";
}

// The top rows of the terminal up into its scrollback, the rest left blank
// in the terminal's own colours, the cursor home.
void TerminalDisplay::scrollout(int rows) {
  pending += "\x1b[0m\x1b[r\x1b[" + number(termrows > 0 ? termrows : 999) + ";1H";
  if (small()) pending += "\x1b[K";  // the notice stays out of the scrollback
  pending.append(static_cast<size_t>(std::max(rows, 0)), '\n');
  pending += "\x1b[H";
}

void TerminalDisplay::checkscreen() {
  if (!tty) return;
  unsigned now = screenevents();
  if (now == seen) return;
  seen = now;
  measure();
  refit();
}

// The screen's rows for the terminal's size and the configuration, then
// the region, the wrap and a repaint.
void TerminalDisplay::refit() {
  int rows = screenrowsfor(configured, termrows, termcols);
  if (!cells.empty() && rows != model.rows) {
    // The screen kept for the repaint loses and gains rows as the
    // Console's own model does at its next output.
    int cursorrow = model.cursorCell / ScreenColumns;
    int dropped =
        refitrows(cells, rows, cursorrow, static_cast<uint16_t>(model.attribute << 8 | ' '));
    int cursor = model.cursorCell - dropped * ScreenColumns;
    model.cells = cells.data();
    model.rows = rows;
    model.cursorCell = static_cast<uint16_t>(std::clamp(cursor, 0, rows * ScreenColumns - 1));
  }
  modelrows = rows;
  setregion();
  setwrap();
  repaintdue = true;
}

void TerminalDisplay::keep(const VideoFrame& f, bool dos) {
  const uint8_t* end = f.cells + static_cast<size_t>(f.rows) * ScreenColumns * 2;
  cells.assign(f.cells, end);
  model = f;
  model.cells = cells.data();
  modeldos = dos;
  current = true;
  if (f.rows != modelrows) {
    modelrows = f.rows;
    setregion();
  }
}

// Every cell of the model, drawn on a cleared terminal.
void TerminalDisplay::repaint() {
  repaintdue = false;
  renderer.invalidate();
  renderer.draw(model, utf8, pending, drawrows(), termcols);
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
}

int TerminalDisplay::screenrows(int rows) {
  if (!tty) return rows;
  checkscreen();
  if (rows != configured) {
    configured = rows;
    refit();
  }
  return screenrowsfor(configured, termrows, termcols);
}

void TerminalDisplay::text(std::string_view bytes) {
  if (output == ScreenOutput::Terminal) {
    leaveframes();
    current = false;
    appendglyphs(pending, bytes, utf8);
  } else {
    if (crheld) pending += '\r';
    crheld = false;
    pending.append(bytes);
  }
  if (pending.size() >= FlushAt) writeout();
}

// Past the last column of a narrow terminal nothing is written (its lines
// do not wrap there, so the cursor stays on that column).
void TerminalDisplay::rowtext(std::string_view bytes, int column) {
  if (tty && termcols > 0 && column + static_cast<int>(bytes.size()) > termcols)
    bytes = bytes.substr(0, static_cast<size_t>(std::max(termcols - column, 0)));
  text(bytes);
}

// Plain lines: the Console's escape sequences (each comes in a call of its
// own) and its beeps are left out, CR LF becomes LF.
void TerminalDisplay::plaincontrol(std::string_view bytes) {
  if (!bytes.empty() && bytes[0] == '\x1b') return;
  for (char c : bytes) {
    if (c == '\a') continue;
    if (c == '\n') crheld = false;
    if (crheld) pending += '\r';
    crheld = c == '\r';
    if (!crheld) pending += c;
  }
}

void TerminalDisplay::control(std::string_view bytes) {
  if (output == ScreenOutput::Plain) {
    plaincontrol(bytes);
  } else {
    // A beep changes nothing on the screen: the frame shown stays valid.
    if (output == ScreenOutput::Terminal &&
        bytes.find_first_not_of('\a') != std::string_view::npos) {
      leaveframes();
      current = false;
    }
    pending.append(bytes);
  }
  if (pending.size() >= FlushAt) writeout();
}

void TerminalDisplay::linewrap() {
  if (!tty) return;
  current = false;
  pending += "\r\n";
}

void TerminalDisplay::clearing(const VideoFrame& f) {
  if (!tty || !f.cells || f.rows <= 0) return;
  before.assign(f.cells, f.cells + static_cast<size_t>(f.rows) * ScreenColumns * 2);
  beforeclear = f;
  beforeclear.cells = before.data();
}

void TerminalDisplay::frame(const VideoFrame& f) {
  if (!tty || !f.cells || f.rows <= 0) return;
  checkscreen();
  keep(f, false);
  if (repaintdue) {
    repaint();
    return;
  }
  renderer.draw(f, utf8, pending, drawrows(), termcols);
  framed = true;
}

void TerminalDisplay::shadow(const VideoFrame& f) {
  if (!tty || !f.cells || f.rows <= 0) return;
  checkscreen();
  keep(f, true);
  if (repaintdue) repaint();
}

void TerminalDisplay::flush() {
  if (tty && !terminalforeground()) return;
  checkscreen();
  if (repaintdue && current) repaint();
  // Whatever was drawn may have reached the notice's row.
  if (small() && !pending.empty()) notice();
  writeout();
}

void TerminalDisplay::writeout() {
  if (pending.empty()) return;
  // Output due in the background waits for the foreground, as a write
  // there does under `stty tostop`.
  if (tty) awaitforeground();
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
  if (tty) {
    pending += ScreenReset;
    wrapoff = false;
  }
  writeout();
  repaintdue = tty;
}

void TerminalDisplay::resume() {
  if (!tty) return;
  seen = screenevents();
  measure();
  setregion();
  setwrap();
  repaintdue = true;
}

void TerminalDisplay::finish() {
  if (crheld) pending += '\r';
  crheld = false;
  if (!tty) {
    writeout();
    return;
  }
  // In the background the terminal is the shell's: nothing is drawn, and
  // the mode was put back when the program stopped.
  if (!terminalforeground()) {
    pending.clear();
    return;
  }
  checkscreen();
  leaveframes();
  if (!before.empty() && blank(cells) && !blank(before)) {
    renderer.invalidate();
    renderer.draw(beforeclear, utf8, pending, drawrows(), termcols);
    int shown = drawrows() > 0 ? std::min(beforeclear.rows, drawrows()) : beforeclear.rows;
    scrollout(shown);
  }
  release();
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
