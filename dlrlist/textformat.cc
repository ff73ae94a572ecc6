/*
 * Makes printf-style text as a new string or at the end of an existing one, both through one
 * helper with a fixed buffer.
 */
#include "dlrlist/textformat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "common/console/console.h"

namespace dlr {

namespace {

std::string vformat(const char* fmt, va_list args) {
  char buf[MessageBufferSize];
  // The result is the length of the uncut text, so it is limited to what the buffer holds; a
  // failure gives an empty text.
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  return n > 0 ? std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1))
               : std::string();
}

}  // namespace

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

void appendf(std::string& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  out += vformat(fmt, args);
  va_end(args);
}

}  // namespace dlr
