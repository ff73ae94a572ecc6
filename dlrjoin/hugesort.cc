#include "dlrjoin/hugesort.h"

#include <algorithm>
#include <cstdint>

#include "common/select/rangesort.h"

namespace dlr {

int hugesort(Console& con, void* base, size_t count, size_t width, HugesortCompare compare) {
  uint8_t* elements = static_cast<uint8_t*>(base);
  auto at = [&](size_t i) { return elements + i * width; };
  bool failureShown = false;
  return rangesort(
      count, [&](size_t i, size_t j) { return compare(at(i), at(j)); },
      [&](size_t i, size_t j) {
        // Byte by byte: the elements are plain bytes of any width.
        if (i != j) std::swap_ranges(at(i), at(i) + width, at(j));
      },
      [&] {
        if (!failureShown) showmessage(con, "hugesort failure", 0);
        failureShown = true;
      });
}

}  // namespace dlr
