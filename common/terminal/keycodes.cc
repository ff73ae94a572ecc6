#include "common/terminal/keycodes.h"

#include <string_view>

namespace dlr {

namespace {

// The letters of the PC keyboard's rows by scan code from 0x10; '.' is no
// letter.
constexpr uint8_t FirstLetterScan = 0x10;
constexpr std::string_view ScanLetters = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";

}  // namespace

uint8_t altscancode(char letter) {
  char c = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (c < 'A' || c > 'Z') return 0;
  return static_cast<uint8_t>(FirstLetterScan + ScanLetters.find(c));
}

char altletter(uint16_t key) {
  if (key & 0xFF) return 0;
  unsigned scan = key >> 8;
  if (scan < FirstLetterScan || scan - FirstLetterScan >= ScanLetters.size()) return 0;
  char letter = ScanLetters[scan - FirstLetterScan];
  return letter == '.' ? 0 : letter;
}

}  // namespace dlr
