// printf-style formatting into texts for the reports' lines and cells.
#pragma once

#include <string>

namespace dlr {

/// The text printf makes of the format, cut at the Console's message
/// buffer size like every formatted line of the reports.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...);

/// The same, added to the end of a text.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* fmt, ...);

}  // namespace dlr
