// printf-style formatting into texts for the reports' lines and cells.
#pragma once

#include <string>
#include <string_view>

namespace dlr {

/// The text printf makes of the format, cut at the Console's message
/// buffer size like every formatted line of the reports.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...);

/// The same, added to the end of a text.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* fmt, ...);

// The fields of the listing's cells, added as printf would format them,
// without its cost for every cell.

/// What printf's %s takes of a text: the bytes before its first zero byte.
std::string_view cstring(std::string_view text);
/// The text (up to a zero byte, as %s takes it) as "%-*s" prints it when
/// `left`, else as "%*s": padded with blanks to `width`, never cut.
void appendpadded(std::string& out, std::string_view text, int width, bool left = true);
/// The number as "%*lu" prints it, or "%0*lu" with a fill of '0'.
void appendnumber(std::string& out, unsigned long value, int width, char fill = ' ');

}  // namespace dlr
