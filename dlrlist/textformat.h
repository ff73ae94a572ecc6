// printf-style formatting into texts for the reports' lines and cells.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "common/util/bytewords.h"

namespace dlr {

/// The text printf makes of the format, cut at the Console's message
/// buffer size like every formatted line of the reports.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...);

/// The same, added to the end of a text.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* fmt, ...);

// The fields of the listing's cells, added as printf would format them,
// without its cost for every cell. Inline: every cell has several.

/// What printf's %s takes of a text: the bytes before its first zero byte.
inline std::string_view cstring(std::string_view text) { return text.substr(0, text.find('\0')); }

/// The bytes in a field of `width` as printf places them, added to out
/// (a std::string or a CellText): padded with blanks on the right when
/// left-justified (and for a negative width, as '*' takes it), else on the
/// left with `fill`; never cut.
template <class Out>
void appendfield(Out& out, std::string_view bytes, int width, bool left, char fill = ' ') {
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

/// The text as "%-*s" prints it when `left`, else as "%*s". %s stops at a
/// zero byte: a text that may hold one goes through cstring first.
template <class Out>
void appendpadded(Out& out, std::string_view text, int width, bool left = true) {
  appendfield(out, text, width, left);
}

/// The number as "%*lu" prints it, or "%0*lu" with a fill of '0'.
template <class Out>
void appendnumber(Out& out, unsigned long value, int width, char fill = ' ') {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  appendfield(out, std::string_view(digits, static_cast<size_t>(end - digits)), width, false, fill);
}

/// The text of a listing cell while it is made, in place: every field of an
/// entry's cell together (labels, numbers, a path, a comment and a category
/// of at most 254 characters each) takes less than its room, and the cell
/// cuts it to its width when it is stored.
class CellText {
 public:
  static constexpr size_t Room = 2048;

  void clear() { n = 0; }
  std::string_view view() const { return {text, n}; }
  CellText& operator+=(std::string_view s) {
    put(s.data(), s.size());
    return *this;
  }
  CellText& operator+=(char c) {
    put(&c, 1);
    return *this;
  }
  void append(size_t count, char c) {
    count = std::min(count, Room - n);
    bytewords::fill(text + n, static_cast<uint8_t>(c), count);
    n += count;
  }

 private:
  void put(const char* p, size_t count) {
    count = std::min(count, Room - n);
    bytewords::copy(text + n, p, count);
    n += count;
  }

  char text[Room];
  size_t n = 0;
};

}  // namespace dlr
