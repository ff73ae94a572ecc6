/*
 * Checks the bytes a TerminalDisplay produces without needing a real terminal. On descriptor -1
 * the tests read them back from buffered(), noting its size to tell what a later call added; on a
 * pipe they read what arrived at the other end, after a flush or finish. DisplayStream is tried on
 * a fake display that keeps text and control bytes apart.
 */
#include "common/terminal/screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fakehost.h"

namespace dlr {
namespace {

TEST(TerminalDisplay, TextShowsEveryByteAsItsGlyph) {
  TerminalDisplay utf8(-1, true);
  utf8.text("A\x1b\x07\x82\x0d");
  EXPECT_EQ(utf8.buffered(), "A\u2190\u2022\u00E9\u266A");
  TerminalDisplay ascii(-1, false);
  // Without UTF-8 a glyph becomes one ASCII character: the accented letter 0x82 its base letter,
  // the box corner 0xC9 a plus, the arrow and the bullet a question mark.
  ascii.text("A\x1b\x07\x82\xC9 ");
  EXPECT_EQ(ascii.buffered(), "A??e+ ");
}

TEST(TerminalDisplay, ControlBytesGoOutUnchanged) {
  TerminalDisplay d(-1, true);
  d.control("\r\n\a\x1b[2J");
  d.text("\x1b");
  EXPECT_EQ(d.buffered(), "\r\n\a\x1b[2J\u2190");
}

/// A display taken as the screen on a descriptor that is no terminal (its
/// size unknown), what begin sent already gone.
void begun(TerminalDisplay& d) {
  d.begin();
  d.flush();
}

TEST(TerminalDisplay, TextAfterAFrameResetsAttributesAndTheNextFrameRedrawsAllButABeepDoesNot) {
  TerminalDisplay d(-1, true);
  begun(d);
  std::vector<uint8_t> cells(25 * 160, 0);
  VideoFrame f{cells.data(), 25, 0, false};
  d.frame(f);
  size_t first = d.buffered().size();
  d.frame(f);
  EXPECT_EQ(d.buffered().size(), first);
  d.control("\a");
  d.frame(f);
  EXPECT_EQ(d.buffered().substr(first), "\a");
  // Steps over the beep, so that the next comparison starts at what text() adds.
  ++first;
  d.text("x");
  EXPECT_EQ(d.buffered().substr(first), "\x1b[0mx");
  d.frame(f);
  // The 5 skipped bytes are the four of the attribute reset and the x; the 11 compared are reset
  // (4), cursor home (3) and clear screen (4).
  EXPECT_EQ(d.buffered().substr(first + 5, 4 + 3 + 4), "\x1b[0m\x1b[H\x1b[2J");
}

TEST(TerminalDisplay, FlushWritesEverythingToTheDescriptor) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  TerminalDisplay d(p[1], true);
  d.text("ab");
  d.control("\r\n");
  d.flush();
  EXPECT_EQ(d.buffered(), "");
  char buf[16];
  ssize_t n = read(p[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "ab\r\n");
  close(p[0]);
  close(p[1]);
}

/// Everything the display writes to a pipe, until it is done.
std::string drained(int fd) {
  // read returns 0 only once every write end of the pipe is closed, so the caller closes its own
  // first or this loop waits forever.
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  return all;
}

TEST(TerminalDisplay, OffATerminalTheBytesGoOutAsTheyAreAndNothingIsDrawn) {
  struct Case {
    ScreenOutput output;
    std::string bytes;
  } cases[] = {
      // Every byte as the Console sent it: no glyphs, no wrap, no frames.
      {ScreenOutput::Exact,
       "\x82"
       "ab\r\n\a\x1b[K\x1b[1;2Hc\bd\r"},
      // Plain lines: no escape sequences, no beeps, LF line ends.
      {ScreenOutput::Plain,
       "\x82"
       "ab\nc\bd\r"},
  };
  for (const Case& c : cases) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    {
      TerminalDisplay d(p[1], true, c.output);
      d.begin();
      // The literal is split because a and b are hex digits and would otherwise be taken into the
      // \x82 escape.
      d.text(
          "\x82"
          "ab");
      d.linewrap();
      d.control("\r\n");
      d.control("\a");
      d.control("\x1b[K");
      std::vector<uint8_t> cells(25 * 160, 'x');
      VideoFrame f{cells.data(), 25, 0, false};
      d.shadow(f);
      d.frame(f);
      d.clearing(f);
      d.control("\x1b[1;2H");
      d.text("c");
      d.control("\b");
      d.text("d");
      // No LF follows this CR, so Plain output still has to deliver it, unlike the one in CR LF.
      d.control("\r");
      EXPECT_EQ(d.screenrows(43), 43);
      d.release();
      d.resume();
      d.frame(f);
      d.finish();
    }
    close(p[1]);
    EXPECT_EQ(drained(p[0]), c.bytes);
    close(p[0]);
  }
}

TEST(TerminalDisplay, Utf8IsTheLocaleCodesetAndTheLocaleStaysAsItWas) {
  const char* all = std::getenv("LC_ALL");
  // Copied, since the setenv calls below may invalidate the pointer; afterwards `all` is only
  // tested for null.
  std::string saved = all ? all : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_TRUE(utf8terminal());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(utf8terminal());
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  if (all)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST(DisplayStream, WritesTextButBreaksLinesAtCrAndLf) {
  FakeDisplay screen;
  DisplayStream out(screen);
  EXPECT_EQ(out.write("a\x1b\r\nb\x0c", 6), 6u);
  EXPECT_EQ(screen.textbytes,
            "a\x1b"
            "b\x0c");
  EXPECT_EQ(screen.controlbytes, "\r\n");
  EXPECT_EQ(screen.bytes, "a\x1b\r\nb\x0c");
  EXPECT_FALSE(out.error());
}

}  // namespace
}  // namespace dlr
