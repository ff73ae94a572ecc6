/*
 * Fills each output position independently from its date part.
 */
#include "dlrlist/dates.h"

namespace dlr {

std::array<unsigned, 3> inorder(const std::array<DatePart, 3>& order, unsigned day, unsigned month,
                                unsigned year) {
  std::array<unsigned, 3> out{};
  // Any part but Day or Month gives the year; repeats aren't rejected.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = order[i] == DatePart::Day ? day : order[i] == DatePart::Month ? month : year;
  return out;
}

}  // namespace dlr
