#include "dlrjoin/hugesort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/select/rangesort.h"

namespace dlr {

namespace {

/// Elements up to this width are exchanged through a buffer on the stack.
constexpr size_t ShortElement = 64;

/// Partitions a range may go through before it is heap sorted: twice the
/// depth of an even split. Equal volume names are the same bytes, so the
/// merge cannot tell how they were ordered.
size_t depthlimit(size_t count) {
  size_t levels = 0;
  while (count >>= 1) ++levels;
  return 2 * levels + 2;
}

}  // namespace

int hugesort(Console& con, void* base, size_t count, size_t width, HugesortCompare compare) {
  uint8_t* elements = static_cast<uint8_t*>(base);
  auto at = [&](size_t i) { return elements + i * width; };
  bool failureShown = false;
  return rangesort(
      count, [&](size_t i, size_t j) { return compare(at(i), at(j)); },
      [&](size_t i, size_t j) {
        // The elements are plain bytes of any width; the volume names fit
        // the small buffer, which three copies use faster than a byte loop.
        if (i == j) return;
        uint8_t held[ShortElement];
        if (width > sizeof held) {
          std::swap_ranges(at(i), at(i) + width, at(j));
          return;
        }
        std::memcpy(held, at(i), width);
        std::memcpy(at(i), at(j), width);
        std::memcpy(at(j), held, width);
      },
      [&] {
        if (!failureShown) showmessage(con, "hugesort failure", 0);
        failureShown = true;
      },
      depthlimit(count));
}

}  // namespace dlr
