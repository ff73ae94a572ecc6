// Hexadecimal digits: a byte written as two, and the value of one read.
// The sources file's digests and escapes, the SHA-256 digest, DLRFIND's
// escapes of control characters and the fixture language use them.
#pragma once

#include <string>

namespace dlr {

/// The lower-case digits, by value.
inline constexpr char HexDigits[] = "0123456789abcdef";

/// Appends the byte as two lower-case hexadecimal digits.
inline void appendhex(std::string& out, unsigned char b) {
  out += HexDigits[b >> 4];
  out += HexDigits[b & 15];
}

/// The value of a hexadecimal digit of either case; -1 for any other
/// character.
inline int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace dlr
