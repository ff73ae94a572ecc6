#include "common/terminal/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "common/terminal/terminal.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

// A keyboard reading the bytes the test writes into a pipe.
struct PipeKeyboard : testing::Test {
  PipeKeyboard() {
    if (pipe(fds) != 0) std::abort();
    keys = std::make_unique<TerminalKeyboard>(host, fds[0], false);
    clearbreakflag();
  }
  ~PipeKeyboard() override {
    keys.reset();
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    clearbreakflag();
  }
  void type(std::string_view s) {
    ASSERT_EQ(write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  void hangup() {
    close(fds[1]);
    fds[1] = -1;
  }

  MemoryHost host;
  int fds[2];
  std::unique_ptr<TerminalKeyboard> keys;
};

TEST_F(PipeKeyboard, ExtendedKeyComesAsZeroThenItsScanCode) {
  type("a\x1b[A\x1b[15;2~\n");
  EXPECT_EQ(keys->readchar(), 'a');
  EXPECT_EQ(keys->readchar(), 0);
  EXPECT_EQ(keys->readchar(), 0x48);
  EXPECT_EQ(keys->readchar(), 0);
  EXPECT_EQ(keys->readchar(), 0x3F);
  EXPECT_EQ(keys->readchar(), 0x0D);
}

TEST_F(PipeKeyboard, EndOfInputEndsTheProgramWithStatusOne) {
  type("x");
  hangup();
  EXPECT_EQ(keys->readchar(), 'x');
  try {
    keys->readchar();
    FAIL() << "read past the end of input";
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

TEST_F(PipeKeyboard, EscapeAtTheEndOfInputIsEscapeAtOnce) {
  type("\x1b");
  hangup();
  EXPECT_EQ(keys->readchar(), 0x1B);
  EXPECT_THROW(keys->readchar(), FakeExit);
}

TEST_F(PipeKeyboard, LoneEscapeIsEscapeAfterTheShortWait) {
  type("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keys->readchar(), 0x1B);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(EscapeWaitMs - 5));
  EXPECT_LT(waited, std::chrono::seconds(2));
  type("[A");
  EXPECT_EQ(keys->readchar(), '[');
}

TEST_F(PipeKeyboard, CharacterOutsideCodePage437BeepsAndIsDropped) {
  type("\xe2\x82\xac\xc3\xa9");
  EXPECT_EQ(keys->readchar(), 0x82);
  EXPECT_EQ(host.screen.controlbytes, "\a");
}

TEST_F(PipeKeyboard, ScreenIsFlushedBeforeAKeyIsAwaited) {
  type("k");
  keys->readchar();
  EXPECT_EQ(host.screen.flushes, 1);
}

TEST_F(PipeKeyboard, StatusTakesOutAPendingCtrlCAndRaisesTheBreak) {
  EXPECT_FALSE(keys->keystatus());
  type("\x03y");
  EXPECT_TRUE(keys->keystatus());
  EXPECT_TRUE(breakflag());
  EXPECT_EQ(keys->readchar(), 'y');
  clearbreakflag();
  // Keys typed before the Ctrl-C do not hide it; they stay for later reads.
  type("z\x1b[A\x03w");
  EXPECT_TRUE(keys->keystatus());
  EXPECT_TRUE(breakflag());
  EXPECT_EQ(keys->readchar(), 'z');
  EXPECT_EQ(keys->readchar(), 0);
  EXPECT_EQ(keys->readchar(), 0x48);
  EXPECT_EQ(keys->readchar(), 'w');
  clearbreakflag();
  type("\x03");
  EXPECT_FALSE(keys->keystatus());
  EXPECT_TRUE(breakflag());
}

TEST_F(PipeKeyboard, StatusSeesTheScanCodeStillDue) {
  type("\x1b[B");
  EXPECT_EQ(keys->readchar(), 0);
  EXPECT_TRUE(keys->keystatus());
  EXPECT_EQ(keys->readchar(), 0x50);
}

TEST_F(PipeKeyboard, FlushDiscardsWhatIsPending) {
  type("abc\x1b[A");
  EXPECT_TRUE(keys->keystatus());
  EXPECT_EQ(keys->readchar(), 'a');
  keys->flushinput();
  EXPECT_FALSE(keys->keystatus());
  type("d");
  EXPECT_EQ(keys->readchar(), 'd');
}

}  // namespace
}  // namespace dlr
