#include "common/config/dates.h"

namespace dlr {

namespace {

constexpr std::string_view MonthNames[13] = {
    "illegal month", "January", "February", "March",     "April",   "May",      "June",
    "July",          "August",  "September", "October", "November", "December",
};

}  // namespace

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

}  // namespace dlr
