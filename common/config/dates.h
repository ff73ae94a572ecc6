// Dates as the reports and exports print them: month names, and the day, month and
// two-digit year of the numeric styles in the order the configuration chose.
#pragma once

#include <array>
#include <string_view>

#include "common/config/config.h"

namespace dlr {

/// The name of month 1 to 12; "illegal month" for any other number, as a
/// damaged date gives.
std::string_view monthname(int month);

/// The day, month and year in the order of the numeric date styles.
std::array<unsigned, 3> inorder(const std::array<DatePart, 3>& order, unsigned day, unsigned month,
                                unsigned year);

}  // namespace dlr
