// The key decoder: terminal input bytes to the 16-bit key codes of the PC
// keyboard (a character, or scan code x 256 for an extended key).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/terminal/keycodes.h"

namespace dlr {

/// What ByteSource::next returns besides a byte.
constexpr int ByteEnd = -1;
constexpr int ByteTimeout = -2;

/// Where the decoder reads terminal bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Next byte 0-255; ByteTimeout when none came within timeoutms (negative:
  /// wait as long as it takes); ByteEnd at end of input.
  virtual int next(int timeoutms) = 0;
  /// Gives a byte back; the next call of next returns it.
  virtual void putback(uint8_t b) = 0;
};

/// What KeyDecoder::decode returns besides a key code.
constexpr int KeyEndOfInput = -1;
constexpr int KeyRejected = -2;  // a character code page 437 lacks: beep

/// How long a partial escape sequence waits for its next byte.
constexpr int EscapeWaitMs = 50;

/// Decodes by one table of terminal sequences (xterm, VT220, rxvt and the
/// Linux console, CSI and SS3 forms, with modifier parameters), built into a
/// prefix tree at the first ESC (a program answered from a script may never
/// meet one). Modifiers do not change the key.
class KeyDecoder {
 public:
  KeyDecoder();
  /// The next key code 0-0xFFFF, KeyEndOfInput or KeyRejected. LF gives CR,
  /// DEL gives BS, ESC and a letter give Alt+letter, a lone ESC is ESC when
  /// no byte follows within EscapeWaitMs, an unknown sequence is consumed
  /// whole and gives pckey::Unknown, UTF-8 gives the code page 437 byte.
  int decode(ByteSource& in);

 private:
  struct Node {
    int key = -1;  // the key of the sequence ending here, -1 for none
    std::vector<std::pair<uint8_t, int>> next;
  };
  void build();
  void add(const std::string& bytes, uint16_t key);
  int child(int node, uint8_t b) const;
  int escape(ByteSource& in);
  int utf8(ByteSource& in, int lead);

  std::vector<Node> nodes;
};

}  // namespace dlr
