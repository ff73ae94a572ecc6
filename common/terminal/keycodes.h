// The 16-bit key codes of the PC keyboard, as the key decoder gives them
// and getkey returns them: an ordinary key gives its character, an
// extended key its scan code x 256.
#pragma once

#include <cstdint>

namespace dlr {

/// Key codes of the keys the programs know by name.
namespace pckey {
constexpr uint16_t Bs = 0x08;
constexpr uint16_t Cr = 0x0D;
constexpr uint16_t Esc = 0x1B;
constexpr uint16_t CtrlAt = 0x0300;  // the NUL byte: Ctrl-2 on the PC
constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr uint16_t F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr uint16_t Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00;
constexpr uint16_t Right = 0x4D00, End = 0x4F00, Down = 0x5000, PgDn = 0x5100;
constexpr uint16_t Ins = 0x5200, Del = 0x5300;
/// An escape sequence that means no key of ours.
constexpr uint16_t Unknown = 0xFF00;
}  // namespace pckey

/// PC scan code of a letter of either case (Q 0x10, A 0x1E, Z 0x2C); 0 for
/// anything else.
uint8_t altscancode(char letter);

/// The upper-case letter of an Alt+letter key code (scan code x 256); 0 for
/// any other key.
char altletter(uint16_t key);

}  // namespace dlr
