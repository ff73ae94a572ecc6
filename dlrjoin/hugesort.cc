#include "dlrjoin/hugesort.h"

#include <algorithm>
#include <cstdint>

namespace dlr {

namespace {

/// Ranges of fewer elements are left to the insertion pass.
constexpr size_t SmallRange = 6;

struct Range {
  size_t lo, hi;
};

void exchange(uint8_t* a, uint8_t* b, size_t width) {
  if (a == b) return;
  for (size_t k = 0; k < width; ++k) std::swap(a[k], b[k]);
}

}  // namespace

int hugesort(Console& con, void* base, size_t count, size_t width, HugesortCompare compare) {
  if (count < 2) return 0;
  uint8_t* elements = static_cast<uint8_t*>(base);
  auto at = [&](size_t i) { return elements + i * width; };

  Range stack[HugesortStackRoom];
  int pending = 0;
  int peak = 0;
  bool failureShown = false;
  auto push = [&](size_t lo, size_t hi) {
    if (pending == HugesortStackRoom) return;
    stack[pending++] = Range{lo, hi};
    peak = std::max(peak, pending);
  };

  push(0, count - 1);
  while (pending > 0) {
    const Range r = stack[--pending];
    if (r.hi - r.lo < SmallRange) continue;
    const size_t lo = r.lo, hi = r.hi;
    exchange(at(lo), at(lo + (hi - lo) / 2), width);
    const uint8_t* pivot = at(lo);
    size_t i = lo + 1, j = hi;
    while (i <= j) {
      while (i < j && compare(at(i), pivot) < 0) ++i;
      while (j >= i && compare(pivot, at(j)) < 0) --j;
      if (i >= j) break;
      exchange(at(i), at(j), width);
      ++i;
      --j;
    }
    exchange(at(lo), at(j), width);

    // The larger part goes below the smaller, so the smaller is taken next.
    if (j - lo > hi - j) {
      if (lo + 1 < j) push(lo, j - 1);
      if (j + 1 < hi) push(j + 1, hi);
    } else {
      if (j + 1 < hi) push(j + 1, hi);
      if (lo + 1 < j) push(lo, j - 1);
    }
    if (pending == HugesortStackRoom && !failureShown) {
      showmessage(con, "hugesort failure", 0);
      failureShown = true;
    }
  }

  for (size_t i = 1; i < count; ++i)
    for (size_t k = i; k > 0 && compare(at(k - 1), at(k)) > 0; --k) exchange(at(k - 1), at(k), width);
  return peak;
}

}  // namespace dlr
