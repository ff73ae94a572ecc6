/*
 * Turns day, month and year numbers into date text and checks dates against the calendar. datetext
 * lends putdatetext a stack buffer, and putdatetext picks the dash or slash form from the
 * configuration and appends piece by piece, each step returning the new end, so no null terminator
 * is written. Printing does not call calendardate: month 13 comes out as "ill" in the dash form
 * and as 13 in the slash form.
 */
#include "common/config/dates.h"

#include <charconv>

namespace dlr {

namespace {

constexpr std::string_view MonthNames[13] = {
    "illegal month", "January", "February",  "March",   "April",    "May",      "June",
    "July",          "August",  "September", "October", "November", "December",
};

constexpr int16_t DashDateStyle = 3;

/// v in at least two places, filled with `fill` on the left (in one place
/// when fill is 0); returns the end.
char* putnumber(char* p, unsigned v, char fill) {
  // The numbers of a stored date are below 100.
  if (v < 100) {
    if (v >= 10)
      *p++ = static_cast<char>('0' + v / 10);
    else if (fill)
      *p++ = fill;
    *p++ = static_cast<char>('0' + v % 10);
    return p;
  }
  // Ten characters hold the largest 32-bit unsigned value, 4294967295, so the conversion has room
  // and its error code is not read.
  return std::to_chars(p, p + 10, v).ptr;
}

}  // namespace

bool calendardate(unsigned year, unsigned month, unsigned day) {
  constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The range check above keeps month - 1 within 0 to 11.
  return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

std::string_view monthname(int month) {
  return month >= 1 && month <= 12 ? MonthNames[month] : MonthNames[0];
}

std::array<unsigned, 3> inorder(const std::array<DatePart, 3>& order, unsigned day, unsigned month,
                                unsigned year) {
  std::array<unsigned, 3> out{};
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = order[i] == DatePart::Day ? day : order[i] == DatePart::Month ? month : year;
  return out;
}

bool dashdates(const Config& cfg) { return cfg.dateStyle == DashDateStyle; }

char* putdatetext(char* p, const Config& cfg, unsigned day, unsigned month, unsigned year,
                  DatePadding padding) {
  const char fill = padding == DatePadding::Zeros ? '0' : ' ';
  if (dashdates(cfg)) {
    // FirstBare pads like Blanks here: day 7 gives " 7".
    p = putnumber(p, day, fill);
    *p++ = '-';
    p += monthname(static_cast<int>(month)).copy(p, 3);
    *p++ = '-';
    return putnumber(p, year, fill);
  }
  std::array<unsigned, 3> n = inorder(cfg.dateOrder, day, month, year);
  // A fill of 0 makes putnumber skip the padding, so 3 gives "3".
  p = putnumber(p, n[0], padding == DatePadding::FirstBare ? 0 : fill);
  *p++ = '/';
  p = putnumber(p, n[1], fill);
  *p++ = '/';
  return putnumber(p, n[2], fill);
}

std::string datetext(const Config& cfg, unsigned day, unsigned month, unsigned year,
                     DatePadding padding) {
  char text[DateTextRoom];
  return std::string(text, putdatetext(text, cfg, day, month, year, padding));
}

}  // namespace dlr
