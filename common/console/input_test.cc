/*
 * Feeds scripted key bytes to the key reader, the one-key reply and the line editor, then compares
 * both the results and what reached the screen. The position in the script shows how many bytes
 * were consumed, which catches half-read extended keys. Table tests that check output build a
 * fresh host and console for each case, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include "common/console/console.h"
#include "tests/support/hosttest.h"

namespace dlr {
namespace {

using namespace std::string_literals;

const std::string Beep = "\a";
// The ANSI sequence that erases from the cursor to the end of the line.
const std::string Eol = "\x1b[K";

struct InputTest : HostConsoleTest<ScreenSettings> {};

// Each script is read once under either layout. Only the codes from 0x3C00 to 0x4300 may differ;
// plain characters, F1, F10 and other extended keys must come out the same.
TEST_F(InputTest, KeysAndFunctionKeyLayout) {
  struct Case {
    std::string script;
    uint16_t plain, ibm;
  } cases[] = {
      {"a", 'a', 'a'},
      {"\r", pckey::Cr, pckey::Cr},
      {"\x1b", pckey::Esc, pckey::Esc},
      {"\0\x48"s, pckey::Up, pckey::Up},
      {"\0\x30"s, 0x3000, 0x3000},
      {"\0\x3b"s, pckey::F1, pckey::F1},
      {"\0\x3c"s, 0x3C00, 0x4000},
      {"\0\x3d"s, 0x3D00, 0x3C00},
      {"\0\x3e"s, 0x3E00, 0x4100},
      {"\0\x3f"s, 0x3F00, 0x3D00},
      {"\0\x40"s, 0x4000, 0x4200},
      {"\0\x41"s, 0x4100, 0x3E00},
      {"\0\x42"s, 0x4200, 0x4300},
      {"\0\x43"s, 0x4300, 0x3F00},
      {"\0\x44"s, pckey::F10, pckey::F10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    cfg.ibmPfLayout = 0;
    keys(c.script);
    EXPECT_EQ(getkey(con), c.plain);
    cfg.ibmPfLayout = 1;
    keys(c.script);
    EXPECT_EQ(getkey(con), c.ibm);
    EXPECT_EQ(host.keys.pos, c.script.size());
  }
}

TEST_F(InputTest, AltLetterSlotsFollowKeyboardRows) {
  EXPECT_EQ(altletterslot(0x1000), 'Q' - 'A');
  EXPECT_EQ(altletterslot(0x1900), 'P' - 'A');
  EXPECT_EQ(altletterslot(0x1E00), 'A' - 'A');
  EXPECT_EQ(altletterslot(0x2600), 'L' - 'A');
  EXPECT_EQ(altletterslot(0x2C00), 'Z' - 'A');
  EXPECT_EQ(altletterslot(0x3200), 'M' - 'A');
  // These are scan codes just outside the three letter rows, a function key, and two codes with a
  // nonzero low byte. 0x1E41 carries the scan code of A but is a plain character, so it has no
  // slot.
  for (uint16_t none : {0x0F00, 0x1A00, 0x1D00, 0x2700, 0x2B00, 0x3300, 0x3B00, 0x0042, 0x1E41})
    EXPECT_EQ(altletterslot(none), -1) << std::hex << none;
}

TEST_F(InputTest, KeyWaitShowsDirectScreenFirst) {
  con.screenMode = 2;
  outchar(con, 'x', 1);
  keys("\0\x48"s);
  getkey(con);
  // An extended key takes two reads and therefore two flushes, yet only one frame is drawn because
  // nothing changed in between.
  EXPECT_EQ(host.screen.frames, 1);
  EXPECT_EQ(host.screen.lastframe[0], 'x');
  EXPECT_EQ(host.screen.lastcursor, 1);
}

// Printable and control bytes are compared separately. "YN" is the shown default followed by the
// answer typed over it, with the backspace between them landing in the control column. The early
// form ignores the default, so Enter is echoed as ^M there.
TEST_F(InputTest, ReplyUpcasedEchoedAndEnded) {
  struct Case {
    ConsoleForm form;
    int deflt;
    std::string script;
    int result;
    std::string text, control;
  } cases[] = {
      {ConsoleForm::Current, 'Y', "\r", 'Y', "Y", "\b\r\n"},
      {ConsoleForm::Current, 'Y', "n", 'N', "YN", "\b\r\n"},
      {ConsoleForm::Current, 'Y', "\x01", 0x01, "Y^A", "\b\r\n"},
      {ConsoleForm::Current, 0xFF, "\r", pckey::Cr, "^M", "\r\n"},
      {ConsoleForm::Current, 0xFF, "\xe9", 0xE9, "\xe9", "\r\n"},
      {ConsoleForm::Early, 'Y', "\r", pckey::Cr, "^M", "\r\n"},
      {ConsoleForm::Early, 0xFF, "q", 'Q', "Q", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryHost h;
    Console cn(h, cfg, c.form);
    h.keys.script = c.script;
    EXPECT_EQ(getreply(cn, c.deflt), c.result);
    EXPECT_EQ(h.screen.textbytes, c.text);
    EXPECT_EQ(h.screen.controlbytes, c.control);
  }
}

TEST_F(InputTest, ReplyTakesExtendedKeyWhole) {
  // 0x48 is also the letter H, which the second reply would return if the first left the scan code
  // unread.
  keys("\0\x48y"s);
  EXPECT_EQ(getreply(con, 'N'), 0);
  EXPECT_EQ(getreply(con, 'N'), 'Y');
}

TEST_F(InputTest, ReplyDefaultStaysUnderCursorInDirectMode) {
  con.screenMode = 1;
  outtext(con, "OK? ", 1);
  keys("\r");
  EXPECT_EQ(getreply(con, 'Y'), 'Y');
  // The cursor is counted in cells, but video memory takes two bytes a cell: column 4 is byte 8,
  // and the next 80-column row starts at byte 160.
  EXPECT_EQ(host.screen.lastcursor, 4);
  EXPECT_EQ(con.video[8], 'Y');
  EXPECT_EQ(con.cursorOffset, 160);
}

TEST_F(InputTest, LineEditor) {
  // Slots count from A = 0, so Alt-B picks entry 1 and Alt-W entry 22.
  cfg.categories[1] = "Business";
  cfg.categories[22] = "Word Processing";
  const std::string alt_b = "\0\x30"s, alt_w = "\0\x11"s, alt_a = "\0\x1e"s;
  // Typing into an empty line first sends the erase sequence, which is why "backspace at start"
  // shows it twice. A category key erases after its text instead, even when no room is left and
  // nothing is added. The "control beeps" script is split in two because b would otherwise be read
  // as another digit of the \x7f escape.
  struct Case {
    const char* name;
    std::string script;
    int size, upcase;
    std::optional<std::string> result;
    std::string shown;  // bytes on the display
  } cases[] = {
      {"plain", "abc\r", 23, 0, "abc", Eol + "abc\r\n"},
      {"upcased", "abc\r", 23, 1, "ABC", Eol + "ABC\r\n"},
      {"empty line", "\r", 23, 0, std::nullopt, "\r\n"},
      {"size limit", "abcd\r", 4, 0, "abc", Eol + "abc" + Beep + "\r\n"},
      {"backspace", "ab\bc\r", 23, 0, "ac", Eol + "ab\b \bc\r\n"},
      {"backspace at start", "\ba\r", 23, 0, "a", Eol + Eol + "a\r\n"},
      {"control beeps",
       "a\x01\x7f"
       "b\r",
       23, 0, "ab", Eol + "a" + Beep + Beep + "b\r\n"},
      {"high bytes", "\x81\xe9\r", 23, 1, "\x81\xe9", Eol + "\x81\xe9\r\n"},
      {"category", alt_b + "\r", 23, 0, "Business", "Business" + Eol + "\r\n"},
      {"category upcased", "x" + alt_b + "\r", 23, 1, "XBUSINESS",
       Eol + "XBUSINESS" + Eol + "\r\n"},
      {"category cut to room", "ab" + alt_w + "\r", 8, 0, "abWord ",
       Eol + "abWord " + Eol + "\r\n"},
      {"category at full text", "abc" + alt_b + "\r", 4, 0, "abc", Eol + "abc" + Eol + "\r\n"},
      {"typing after category", alt_b + "\b\bX\r", 23, 0, "BusineX",
       "Business" + Eol + "\b \b\b \bX\r\n"},
      {"empty category beeps", alt_a + "a\r", 23, 0, "a", Beep + Eol + "a\r\n"},
      {"no letter beeps", "\0\x1a"s + "\0\x3b"s + "\0\x00"s + "\r", 23, 0, std::nullopt,
       Beep + Beep + Beep + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost h;
    Console cn(h, cfg);
    h.keys.script = c.script;
    // Set beforehand to prove that getname clears a flag left by an earlier abort.
    cn.commandAborted = true;
    EXPECT_EQ(getname(cn, c.size, c.upcase), c.result);
    EXPECT_FALSE(cn.commandAborted);
    EXPECT_EQ(h.keys.pos, c.script.size());
    EXPECT_EQ(h.screen.bytes, c.shown);
  }
}

TEST_F(InputTest, LineEditorKeepsSizeLessOneCharacters) {
  // Size 23 keeps 22 characters, so the last 8 of the 30 beep.
  keys(std::string(30, 'z') + "\r");
  auto text = getname(con, 23, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, std::string(22, 'z'));
  EXPECT_EQ(host.screen.controlbytes, Eol + std::string(8, '\a') + "\r\n");
}

TEST_F(InputTest, EscapeAbortsLineEditor) {
  keys("abc\x1b");
  EXPECT_EQ(getname(con, 23, 0), std::nullopt);
  EXPECT_TRUE(con.commandAborted);
  EXPECT_EQ(host.screen.bytes, Eol + "abc*** Command aborted ***\r\n");
}

TEST_F(InputTest, LineEditorOutOfMemory) {
  // 0 and -5 fail the lower bound, and 100 exceeds the 50 bytes the host reports.
  for (int size : {0, -5, 100}) {
    SCOPED_TRACE(size);
    MemoryHost h;
    h.memory = 50;
    Console cn(h, cfg);
    // The single blank answers the "hit any key" wait of the message.
    h.keys.script = " ";
    EXPECT_EQ(getname(cn, size, 0), std::nullopt);
    EXPECT_TRUE(cn.commandAborted);
    EXPECT_EQ(h.screen.textbytes, "Out of memory in getname - hit any key");
    EXPECT_EQ(h.keys.pos, 1u);
  }
}

TEST_F(InputTest, LineEditorInDirectModeDrawsBeforeEveryKey) {
  con.screenMode = 2;
  applycolours(con, 0);
  clearscreen(con, 1);
  outtext(con, "Name: ", 1);
  keys("ab\b\r");
  EXPECT_EQ(getname(con, 10, 1), "A");
  // One frame for each of the four keys. The newline after Enter is not drawn, as no further read
  // follows it.
  EXPECT_EQ(host.screen.frames, 4);
  // "Name: " fills six cells, so the text starts at byte 12; byte 14 is where the erased B stood.
  EXPECT_EQ(con.video[12], 'A');
  EXPECT_EQ(con.video[14], ' ');
  EXPECT_EQ(con.cursorOffset, 160);
}

}  // namespace
}  // namespace dlr
