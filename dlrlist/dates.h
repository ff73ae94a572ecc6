// Dates as the reports print them: the numeric styles put the day, the
// month and the two-digit year in the order the configuration chose.
#pragma once

#include <array>

#include "common/config/config.h"

namespace dlr {

/// The day, month and year in the order of the numeric date styles.
std::array<unsigned, 3> inorder(const std::array<DatePart, 3>& order, unsigned day, unsigned month,
                                unsigned year);

}  // namespace dlr
