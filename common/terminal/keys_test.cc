/*
 * Feeds scripted terminal bytes to KeyDecoder and compares the key codes that come out.
 * ScriptSource plays the terminal: it hands out bytes and pauses from a list, takes bytes back and
 * records how long the decoder was ready to wait. Table tests go through expectdecodes, which has
 * decodeall run a new decoder over each row until the input ends. Tests in which time matters
 * build the item list themselves, since a C string cannot hold a pause.
 */
#include "common/terminal/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace dlr {
namespace {

constexpr int Pause = -100;  // no byte within the wait

// Bytes as a terminal sends them, with pauses in between.
class ScriptSource : public ByteSource {
 public:
  explicit ScriptSource(std::vector<int> items) : items(std::move(items)) {}
  // Bytes put back come first, then the script. A pause ends a timed wait and is used up by it, so
  // the next call goes on with the item after it; a wait without limit passes over pauses.
  int next(int timeoutms) override {
    waits.push_back(timeoutms);
    if (!back.empty()) {
      int b = back.back();
      back.pop_back();
      return b;
    }
    while (pos < items.size()) {
      int item = items[pos++];
      if (item != Pause) return item;
      if (timeoutms >= 0) return ByteTimeout;
    }
    return ByteEnd;
  }
  void putback(uint8_t b) override { back.push_back(b); }

  std::vector<int> items;
  size_t pos = 0;
  std::vector<int> back;
  std::vector<int> waits;
};

std::vector<int> bytesof(std::string_view s) {
  std::vector<int> v;
  // Where char is signed, 0xC3 would become -61 without the cast, and the decoder takes a negative
  // value for no byte.
  for (char c : s) v.push_back(static_cast<uint8_t>(c));
  return v;
}

// Every key decoded until the end of input.
std::vector<int> decodeall(std::vector<int> items) {
  KeyDecoder d;
  ScriptSource src(std::move(items));
  std::vector<int> keys;
  // The bound turns a decoder that never reports the end into a test failure instead of an endless
  // loop.
  for (int i = 0; i < 100; ++i) {
    int k = d.decode(src);
    if (k == KeyEndOfInput) return keys;
    keys.push_back(k);
  }
  ADD_FAILURE() << "the decoder never reached the end of input";
  return keys;
}

struct KeyCase {
  const char* bytes;
  std::vector<int> keys;
};

void expectdecodes(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    std::string_view s = c.bytes;
    // A C string ends at its first NUL and cannot carry one, so an empty one stands for the single
    // byte 0.
    if (s.empty()) s = std::string_view("\0", 1);
    EXPECT_EQ(decodeall(bytesof(s)), c.keys) << "bytes: " << testing::PrintToString(std::string(s));
  }
}

TEST(KeyDecoder, PlainBytes) {
  expectdecodes({
      {"a", {'a'}},
      {"\r", {pckey::Cr}},
      {"\n", {pckey::Cr}},
      {"\x7f", {pckey::Bs}},
      {"\x08", {pckey::Bs}},
      {"\x03\x11\x13\x16", {0x03, 0x11, 0x13, 0x16}},
      {"", {pckey::CtrlAt}},  // the NUL byte
  });
}

TEST(KeyDecoder, CursorAndEditingKeysInEveryTerminalForm) {
  expectdecodes({
      // xterm normal mode
      {"\x1b[A", {pckey::Up}},
      {"\x1b[B", {pckey::Down}},
      {"\x1b[C", {pckey::Right}},
      {"\x1b[D", {pckey::Left}},
      {"\x1b[H", {pckey::Home}},
      {"\x1b[F", {pckey::End}},
      // application mode (SS3)
      {"\x1bOA", {pckey::Up}},
      {"\x1bOB", {pckey::Down}},
      {"\x1bOC", {pckey::Right}},
      {"\x1bOD", {pckey::Left}},
      {"\x1bOH", {pckey::Home}},
      {"\x1bOF", {pckey::End}},
      // VT220 and Linux console
      {"\x1b[1~", {pckey::Home}},
      {"\x1b[2~", {pckey::Ins}},
      {"\x1b[3~", {pckey::Del}},
      {"\x1b[4~", {pckey::End}},
      {"\x1b[5~", {pckey::PgUp}},
      {"\x1b[6~", {pckey::PgDn}},
      // rxvt
      {"\x1b[7~", {pckey::Home}},
      {"\x1b[8~", {pckey::End}},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryTerminalForm) {
  expectdecodes({
      {"\x1bOP", {pckey::F1}},   {"\x1bOQ", {pckey::F2}},    {"\x1bOR", {pckey::F3}},
      {"\x1bOS", {pckey::F4}},   {"\x1b[11~", {pckey::F1}},  {"\x1b[12~", {pckey::F2}},
      {"\x1b[13~", {pckey::F3}}, {"\x1b[14~", {pckey::F4}},  {"\x1b[15~", {pckey::F5}},
      {"\x1b[17~", {pckey::F6}}, {"\x1b[18~", {pckey::F7}},  {"\x1b[19~", {pckey::F8}},
      {"\x1b[20~", {pckey::F9}}, {"\x1b[21~", {pckey::F10}}, {"\x1b[[A", {pckey::F1}},
      {"\x1b[[B", {pckey::F2}},  {"\x1b[[C", {pckey::F3}},   {"\x1b[[D", {pckey::F4}},
      {"\x1b[[E", {pckey::F5}},
  });
}

// In ESC [1;16C the 1 after the semicolon also begins 10 to 15, so the decoder must read on. ESC
// [1;2P comes from the SS3 row ESC O P, rewritten in CSI form.
TEST(KeyDecoder, ModifierParametersKeepTheKey) {
  expectdecodes({
      {"\x1b[1;5A", {pckey::Up}},
      {"\x1b[1;2D", {pckey::Left}},
      {"\x1b[1;16C", {pckey::Right}},
      {"\x1b[1;3H", {pckey::Home}},
      {"\x1b[1;5F", {pckey::End}},
      {"\x1b[1;2P", {pckey::F1}},
      {"\x1b[1;5S", {pckey::F4}},
      {"\x1bO2P", {pckey::F1}},
      {"\x1bO5A", {pckey::Up}},
      {"\x1b[15;2~", {pckey::F5}},
      {"\x1b[21;8~", {pckey::F10}},
      {"\x1b[3;5~", {pckey::Del}},
      {"\x1b[6;3~", {pckey::PgDn}},
  });
}

// The key is the scan code shifted up by 8 bits: q has 0x10 and gives 0x1000. The literal for ESC
// a is split because a is a hex digit and would be read as part of the escape.
TEST(KeyDecoder, EscapeAndLetterIsAltLetterInEitherCase) {
  expectdecodes({
      {"\x1bq", {0x1000}},
      {"\x1bQ", {0x1000}},
      {"\x1bp", {0x1900}},
      {"\x1bP", {0x1900}},
      {"\x1b"
       "a",
       {0x1E00}},
      {"\x1bL", {0x2600}},
      {"\x1bz", {0x2C00}},
      {"\x1bm", {0x3200}},
      {"\x1bo", {0x1800}},
  });
  // The three ranges hold ten, nine and seven scan codes, 26 in all. Adding 32 makes an ASCII
  // letter lower-case.
  for (char c = 'A'; c <= 'Z'; ++c) {
    uint8_t scan = altscancode(c);
    EXPECT_TRUE((scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
                (scan >= 0x2C && scan <= 0x32))
        << c;
    EXPECT_EQ(altscancode(static_cast<char>(c + 32)), scan);
  }
  EXPECT_EQ(altscancode('1'), 0);
}

// The x behind a sequence proves that nothing past its end was taken. In ESC [200~ the tree
// matches up to 20, the second 0 has no branch there, and the decoder reads on to the ~ so that
// the rest does not turn up as typed text.
TEST(KeyDecoder, UnknownSequenceIsConsumedWhole) {
  expectdecodes({
      {"\x1b[200~x", {pckey::Unknown, 'x'}},
      {"\x1b[?1;2cx", {pckey::Unknown, 'x'}},
      {"\x1b[1;5Zx", {pckey::Unknown, 'x'}},
      {"\x1b[Mx", {pckey::Unknown, 'x'}},
      {"\x1b[[Zx", {pckey::Unknown, 'x'}},
      {"\x1bOZx", {pckey::Unknown, 'x'}},
      {"\x1b[A\x1b[9~\x1b[B", {pckey::Up, pckey::Unknown, pckey::Down}},
      // a control byte ends a broken sequence and stays a key of its own
      {"\x1b[12\rx", {pckey::Unknown, pckey::Cr, 'x'}},
      {"\x1b[1\x1b[A", {pckey::Unknown, pckey::Up}},
  });
}

// The byte after ESC is put back and decoded afresh, so a second ESC can still open a cursor
// sequence.
TEST(KeyDecoder, EscapeBeforeAByteThatStartsNoSequenceIsEscape) {
  expectdecodes({
      {"\x1b"
       "1",
       {pckey::Esc, '1'}},
      {"\x1b\x1b[A", {pckey::Esc, pckey::Up}},
      {"\x1b\r", {pckey::Esc, pckey::Cr}},
  });
}

TEST(KeyDecoder, LoneEscapeIsEscapeWhenTheWaitRunsOutOrInputEnds) {
  EXPECT_EQ(decodeall({0x1b, Pause, '[', 'A'}), (std::vector<int>{pckey::Esc, '[', 'A'}));
  EXPECT_EQ(decodeall({0x1b}), (std::vector<int>{pckey::Esc}));
  EXPECT_EQ(decodeall({0x1b, Pause, 0x1b, Pause}), (std::vector<int>{pckey::Esc, pckey::Esc}));
  // ESC O alone is Alt+O; a CSI cut short is an unknown key.
  EXPECT_EQ(decodeall({0x1b, 'O', Pause, 'A'}), (std::vector<int>{0x1800, 'A'}));
  // The node after ESC [ has no key of its own to fall back on, unlike the one after ESC O.
  EXPECT_EQ(decodeall({0x1b, '[', Pause, 'A'}), (std::vector<int>{pckey::Unknown, 'A'}));
  EXPECT_EQ(decodeall({0x1b, '[', '1', '5'}), (std::vector<int>{pckey::Unknown}));
}

TEST(KeyDecoder, WaitsWithoutLimitForAKeyAndBrieflyInsideASequence) {
  KeyDecoder d;
  ScriptSource src({Pause, 'x', 0x1b, '[', 'A'});
  EXPECT_EQ(d.decode(src), 'x');
  EXPECT_EQ(d.decode(src), pckey::Up);
  // One unlimited wait for the first byte of each key, then a short one for each of the two bytes
  // after ESC. No wait follows the A, as no longer sequence begins with ESC [ A.
  EXPECT_EQ(src.waits, (std::vector<int>{-1, -1, EscapeWaitMs, EscapeWaitMs}));
}

TEST(KeyDecoder, Utf8GivesTheCodePage437Byte) {
  expectdecodes({
      {"\xc3\xa9", {0x82}},      // é
      {"\xc3\x9c", {0x9a}},      // Ü
      {"\xe2\x96\x91", {0xb0}},  // ░
      {"\xe2\x95\x94", {0xc9}},  // ╔
      {"\xce\xb1", {0xe0}},      // α
      {"\xe2\x98\xba", {0x01}},  // ☺
      {"\xc2\xa0", {0xff}},      // no-break space
  });
}

// A sequence with all its continuation bytes is read to the end before it is refused, so one
// character gives one KeyRejected. A byte that cannot continue it is put back and decoded as the
// next key.
TEST(KeyDecoder, CharacterOutsideCodePage437IsRejected) {
  expectdecodes({
      {"\xe2\x82\xac", {KeyRejected}},            // €
      {"\xf0\x9f\x98\x80x", {KeyRejected, 'x'}},  // an emoji
      {"\xffx", {KeyRejected, 'x'}},              // no UTF-8 lead byte
      {"\xa9x", {KeyRejected, 'x'}},              // a stray continuation
      {"\xc3x", {KeyRejected, 'x'}},              // cut short
      {"\xe0\x80\x80x", {KeyRejected, 'x'}},      // overlong
      {"\xed\xa0\x80x", {KeyRejected, 'x'}},      // a surrogate
  });
  EXPECT_EQ(decodeall({0xc3, Pause, 'x'}), (std::vector<int>{KeyRejected, 'x'}));
}

}  // namespace
}  // namespace dlr
