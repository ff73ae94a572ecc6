// Keys as a terminal sends them reach getkey as their PC codes, and the
// terminal mode found at start is back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "tests/e2e/pty.h"
#include "tests/support/fakehost.h"

namespace dlr::e2e {
namespace {

/// keyecho on a fresh terminal, ready for keys.
class KeyEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    Launch how;
    how.program = DLR_PROGRAM;
    how.dir = dir.dir;
    std::string error;
    ASSERT_TRUE(term.start(how, &error)) << error;
    ASSERT_TRUE(term.waitfor("keyecho ready")) << term.screen.text();
  }

  /// The code lines keyecho printed, in order.
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const std::string& line : term.screen.transcript())
      if (line.size() == 4 && line.find_first_not_of("0123456789ABCDEF") == std::string::npos)
        out.push_back(line);
    return out;
  }

  /// The exit status; -1 when the program did not exit in time or died of
  /// a signal.
  int exitstatus() {
    Ending end = term.waitend();
    return end.ended && end.exited ? end.status : -1;
  }

  void expectrestored() {
    termios now;
    ASSERT_TRUE(term.mode(&now));
    EXPECT_TRUE(samemode(now, term.startmode()))
        << "left: " << describemode(now) << "\nfound: " << describemode(term.startmode());
  }

  TempDir dir;
  PtyProcess term;
};

TEST_F(KeyEcho, TerminalSequencesArriveAsPcKeyCodes) {
  struct Case {
    std::string bytes;
    std::string code;
  } cases[] = {
      // xterm function keys, SS3 and CSI forms.
      {"\x1bOP", "3B00"},
      {"\x1bOQ", "3C00"},
      {"\x1bOR", "3D00"},
      {"\x1bOS", "3E00"},
      {"\x1b[15~", "3F00"},
      {"\x1b[17~", "4000"},
      {"\x1b[18~", "4100"},
      {"\x1b[19~", "4200"},
      {"\x1b[20~", "4300"},
      {"\x1b[21~", "4400"},
      // Linux console and VT220 function keys.
      {"\x1b[[A", "3B00"},
      {"\x1b[[B", "3C00"},
      {"\x1b[[C", "3D00"},
      {"\x1b[[D", "3E00"},
      {"\x1b[[E", "3F00"},
      {"\x1b[11~", "3B00"},
      // Arrows in normal and application mode, Home in its three forms.
      {"\x1b[A", "4800"},
      {"\x1b[B", "5000"},
      {"\x1b[C", "4D00"},
      {"\x1b[D", "4B00"},
      {"\x1bOA", "4800"},
      {"\x1bOD", "4B00"},
      {"\x1b[H", "4700"},
      {"\x1bOH", "4700"},
      {"\x1b[1~", "4700"},
      // With a modifier parameter the key is the same key.
      {"\x1b[1;5A", "4800"},
      {"\x1b[15;2~", "3F00"},
      // Alt+letter, either case.
      {"\x1b"
       "a",
       "1E00"},
      {"\x1b"
       "A",
       "1E00"},
      {"\x1bq", "1000"},
      {"\x1bm", "3200"},
      // Raw input: nothing is translated or taken by the terminal.
      {"a", "0061"},
      {"\r", "000D"},
      {"\n", "000D"},
      {"\x7f", "0008"},
      {"\x03", "0003"},
      {"\x11", "0011"},
      {"\x13", "0013"},
      {"\x16", "0016"},
      // A lone ESC is ESC once nothing follows.
      {"\x1b", "001B"},
  };
  // Each case is followed by 'z' once it gave a key, so whatever one
  // sequence gives is seen on its own, between two 007A lines.
  size_t n = 0;
  for (const Case& c : cases) {
    size_t before = codes().size();
    term.send(c.bytes);
    term.waituntil([&] { return codes().size() > before; }, 3000);
    term.send("z");
    ++n;
    ASSERT_TRUE(term.waituntil([&] {
      std::vector<std::string> got = codes();
      return static_cast<size_t>(std::count(got.begin(), got.end(), "007A")) == n;
    })) << "no answer after the keys for "
        << c.code;
  }
  std::vector<std::string> got = codes();
  size_t at = 0;
  for (const Case& c : cases) {
    std::vector<std::string> between;
    while (at < got.size() && got[at] != "007A") between.push_back(got[at++]);
    ++at;
    EXPECT_EQ(between, std::vector<std::string>{c.code}) << "for the bytes of " << c.code;
  }
}

TEST_F(KeyEcho, ModeIsRawWhileRunningAndRestoredAfterNormalExit) {
  termios running;
  ASSERT_TRUE(term.mode(&running));
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(running.c_oflag, term.startmode().c_oflag);  // output processing as found
  term.send("q");
  EXPECT_EQ(exitstatus(), 0);
  expectrestored();
}

TEST_F(KeyEcho, EndOfInputExitsOneAndRestoresMode) {
  // A terminal read that returns nothing is the end of input, and unlike a
  // hang-up it leaves the terminal there to look at afterwards.
  termios t;
  ASSERT_TRUE(term.mode(&t));
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ASSERT_TRUE(term.setmode(t));
  term.send("x");
  EXPECT_EQ(exitstatus(), 1);
  expectrestored();
}

TEST_F(KeyEcho, HangupEndsTheProgram) {
  term.hangup();
  Ending end = term.waitend();
  ASSERT_TRUE(end.ended);
  // The hang-up signal comes with the end of input; either ends the run.
  EXPECT_TRUE((end.exited && end.status == 1) || end.signal == SIGHUP)
      << "exited " << end.exited << " status " << end.status << " signal " << end.signal;
}

TEST_F(KeyEcho, SigtermRestoresMode) {
  term.signal(SIGTERM);
  Ending end = term.waitend();
  ASSERT_TRUE(end.ended);
  expectrestored();
}

}  // namespace
}  // namespace dlr::e2e
