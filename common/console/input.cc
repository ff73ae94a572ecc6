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
constexpr uint16_t ibmPfCodes[] = {0x4000, 0x3C00, 0x4100, 0x3D00, 0x4200, 0x3E00, 0x4300, 0x3F00};

// Letters of the PC keyboard rows by scan code from 0x10; '.' is no letter.
constexpr std::string_view altLetters = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";

}  // namespace

int readchar(Console& con) {
  con.host.display().flush();
  return con.host.keyboard().readchar() & 0xFF;
}

int altletterslot(uint16_t key) {
  if (key & 0xFF) return -1;
  unsigned scan = key >> 8;
  if (scan < 0x10 || scan - 0x10 >= altLetters.size()) return -1;
  char letter = altLetters[scan - 0x10];
  return letter == '.' ? -1 : letter - 'A';
}

uint16_t getkey(Console& con) {
  placecursor(con);
  int c = readchar(con);
  if (c != 0) return static_cast<uint16_t>(c);
  auto code = static_cast<uint16_t>(readchar(con) << 8);
  if (con.settings->ibmPfLayout && code > KeyF1 && code < KeyF10) code = ibmPfCodes[(code >> 8) - (KeyF1 >> 8) - 1];
  return code;
}

int getreply(Console& con, int deflt) {
  bool withDefault = con.form == ConsoleForm::Current && deflt != 0xFF;
  if (withDefault) {
    outchar(con, static_cast<char>(deflt), 1);
    putspaces(con, -1, 1);
  }
  placecursor(con);
  int c = readchar(con);
  // One key press is one answer: the scan code of an extended key must not
  // come back as the next one.
  if (c == 0) readchar(con);
  c = static_cast<unsigned char>(upcase(static_cast<char>(c)));
  if (c == KeyCr && withDefault) {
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
  const size_t room = static_cast<size_t>(size) - 1;
  std::string text;
  for (;;) {
    uint16_t key = getkey(con);
    if (key == KeyEsc) {
      con.commandAborted = true;
      outtextline(con, "*** Command aborted ***", 1);
      return std::nullopt;
    }
    if (key == KeyCr) break;
    if ((key & 0xFF) == 0) {
      int slot = altletterslot(key);
      const std::string* entry = slot < 0 ? nullptr : &con.settings->categories[static_cast<size_t>(slot)];
      if (!entry || entry->empty()) {
        beep(con);
        continue;
      }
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
    if (key == KeyBs) {
      if (!text.empty()) {
        text.pop_back();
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
