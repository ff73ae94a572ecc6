// Dates as the reports and exports print them: month names, the day, month
// and two-digit year of the numeric styles in the order the configuration
// chose, and the date text itself.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/config/config.h"

namespace dlr {

/// The name of month 1 to 12; "illegal month" for any other number, as a
/// damaged date gives.
std::string_view monthname(int month);

/// True when the day is one of the calendar (full year, month 1-12).
bool calendardate(unsigned year, unsigned month, unsigned day);
/// True when the time is one of the day: hours 0-23, minutes and seconds
/// 0-59.
constexpr bool daytime(unsigned hour, unsigned minute, unsigned second) {
  return hour < 24 && minute < 60 && second < 60;
}

/// The day, month and year in the order of the numeric date styles.
std::array<unsigned, 3> inorder(const std::array<DatePart, 3>& order, unsigned day, unsigned month,
                                unsigned year);

/// True when the configuration prints dates as "01-Jan-87" (style 3).
bool dashdates(const Config& cfg);

/// How the numbers of a date text fill their two places.
enum class DatePadding {
  Blanks,     ///< each as "%2u": listing cells, label file lines, the volume list
  FirstBare,  ///< the first number of a numeric date as "%u", the rest "%2u": headings, label date
              ///< lines
  Zeros,      ///< each as "%02u": DLRFIND
};

/// Room for any date text: three numbers of up to ten digits and two
/// separators (the dates of a catalogue take nine bytes at most).
constexpr size_t DateTextRoom = 32;

/// Writes the date at p, which has DateTextRoom bytes, and returns the end:
/// "DD-Mon-YY" when dashdates (the month's name cut to three letters),
/// else the three numbers in the configured order separated by '/'.
char* putdatetext(char* p, const Config& cfg, unsigned day, unsigned month, unsigned year,
                  DatePadding padding);

/// The date text of putdatetext.
std::string datetext(const Config& cfg, unsigned day, unsigned month, unsigned year,
                     DatePadding padding);

}  // namespace dlr
