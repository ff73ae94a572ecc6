#include "dlrlist/textformat.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "common/console/console.h"

namespace dlr {

namespace {

std::string vformat(const char* fmt, va_list args) {
  char buf[MessageBufferSize];
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  return n > 0 ? std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)) : std::string();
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

std::string_view cstring(std::string_view text) { return text.substr(0, text.find('\0')); }

namespace {

/// The bytes in a field of `width` as printf places them: padded on the
/// right when left-justified (and for a negative width, as '*' takes it),
/// else on the left with `fill`.
void appendfield(std::string& out, std::string_view bytes, int width, bool left, char fill) {
  if (width < 0) {
    left = true;
    width = -width;
  }
  const size_t room = static_cast<size_t>(width);
  const size_t pad = room > bytes.size() ? room - bytes.size() : 0;
  if (!left) out.append(pad, fill);
  out += bytes;
  if (left) out.append(pad, ' ');
}

}  // namespace

void appendpadded(std::string& out, std::string_view text, int width, bool left) {
  appendfield(out, cstring(text), width, left, ' ');
}

void appendnumber(std::string& out, unsigned long value, int width, char fill) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  appendfield(out, std::string_view(digits, static_cast<size_t>(end - digits)), width, false, fill);
}

}  // namespace dlr
