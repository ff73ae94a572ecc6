/*
 * Turns keyboard bytes into key codes, one-key answers and edited lines. Input goes through
 * readchar, which flushes the display first so that pending output is visible before the wait.
 * getname edits on top of getkey, while getreply reads bytes itself and so never sees the function
 * key remapping. Both an empty line and Esc make getname return nothing; con.commandAborted tells
 * them apart.
 */
#include "common/console/console.h"

namespace dlr {

namespace {

char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool iscontrol(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// What F2 to F9 read as with the IBM PC layout: the left column of the
// two-column key block gives F1 to F5, the right one F6 to F10.
constexpr uint16_t ibmPfCodes[] = {pckey::F6, pckey::F2, pckey::F7, pckey::F3,
                                   pckey::F8, pckey::F4, pckey::F9, pckey::F5};

}  // namespace

int readchar(Console& con) {
  con.host.display().flush();
  return con.host.keyboard().readchar() & 0xFF;
}

int altletterslot(uint16_t key) {
  char letter = altletter(key);
  return letter ? letter - 'A' : -1;
}

uint16_t getkey(Console& con) {
  placecursor(con);
  int c = readchar(con);
  if (c != 0) return static_cast<uint16_t>(c);
  auto code = static_cast<uint16_t>(readchar(con) << 8);
  // Only F2 to F9 differ between the layouts. F2 is 0x3C00, so the index is 0x3C - 0x3B - 1 = 0
  // and the result is F6.
  if (con.settings->ibmPfLayout && code > pckey::F1 && code < pckey::F10)
    code = ibmPfCodes[(code >> 8) - (pckey::F1 >> 8) - 1];
  return code;
}

int getreply(Console& con, int deflt) {
  bool withDefault = con.form == ConsoleForm::Current && deflt != 0xFF;
  if (withDefault) {
    outchar(con, static_cast<char>(deflt), 1);
    // Steps back onto the default, so that a typed answer overprints it.
    putspaces(con, -1, 1);
  }
  placecursor(con);
  int c = readchar(con);
  // One key press is one answer: the scan code of an extended key must not
  // come back as the next one.
  if (c == 0) readchar(con);
  // Going through unsigned char keeps high bytes positive: 0xE9 comes back as 0xE9, not as a
  // negative number.
  c = static_cast<unsigned char>(upcase(static_cast<char>(c)));
  if (c == pckey::Cr && withDefault) {
    c = deflt;
  } else if (c >= 0x20) {
    outchar(con, static_cast<char>(c), 1);
  } else {
    outchar(con, '^', 1);
    outchar(con, static_cast<char>(c + 0x40), 1);
  }
  newline(con, 1);
  return c;
}

std::optional<std::string> getname(Console& con, int size, int upcaseInput) {
  con.commandAborted = false;
  if (size < 1 || static_cast<uint64_t>(size) > con.host.availablememory()) {
    showmessage(con, "Out of memory in getname", 0);
    con.commandAborted = true;
    return std::nullopt;
  }
  // The size counts one more than the characters kept. The check above has ruled out zero, which
  // would wrap here.
  const size_t room = static_cast<size_t>(size) - 1;
  std::string text;
  for (;;) {
    uint16_t key = getkey(con);
    if (key == pckey::Esc) {
      con.commandAborted = true;
      outtextline(con, "*** Command aborted ***", 1);
      return std::nullopt;
    }
    if (key == pckey::Cr) break;
    if ((key & 0xFF) == 0) {
      int slot = altletterslot(key);
      const std::string* entry =
          slot < 0 ? nullptr : &con.settings->categories[static_cast<size_t>(slot)];
      if (!entry || entry->empty()) {
        beep(con);
        continue;
      }
      // The text never exceeds room, so the subtraction cannot wrap. With room 7 and "ab" typed,
      // "Word Processing" is cut to "Word ".
      std::string part = entry->substr(0, room - text.size());
      if (upcaseInput)
        for (char& c : part) c = upcase(c);
      text += part;
      outtext(con, part, 1);
      cleareol(con, 1);
      continue;
    }
    char c = static_cast<char>(key);
    if (text.empty()) cleareol(con, 1);  // typing over a shown default wipes it
    if (upcaseInput) c = upcase(c);
    if (key == pckey::Bs) {
      if (!text.empty()) {
        text.pop_back();
        // Back, blank, back: the character is erased and the cursor stays where it was.
        putspaces(con, -1, 1);
        putspaces(con, 1, 1);
        putspaces(con, -1, 1);
      }
    } else if (iscontrol(c) || text.size() >= room) {
      beep(con);
    } else {
      text += c;
      outchar(con, c, 1);
    }
  }
  newline(con, 1);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace dlr
