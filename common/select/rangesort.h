// The quicksort that the suite's two sorts share: middle element as pivot,
// a fixed stack of pending ranges with the shorter part taken next, ranges
// of fewer than seven elements left to one final straight insertion pass.
// The order in which it leaves equal elements is part of what the reports
// print, so the steps must not change.
#pragma once

#include <algorithm>
#include <cstddef>

namespace dlr {

/// Room for pending ranges in both sorts.
constexpr int SortStackRoom = 20;

/// Heap sort of the elements lo .. hi, by index like rangesort.
template <class Compare, class Exchange>
void heaprange(size_t lo, size_t hi, Compare& compare, Exchange& exchange) {
  const size_t n = hi - lo + 1;
  auto sift = [&](size_t root, size_t end) {
    for (size_t child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && compare(lo + child, lo + child + 1) < 0) ++child;
      if (compare(lo + root, lo + child) >= 0) return;
      exchange(lo + root, lo + child);
    }
  };
  for (size_t i = n / 2; i-- > 0;) sift(i, n);
  for (size_t end = n - 1; end > 0; --end) {
    exchange(lo, lo + end);
    sift(0, end);
  }
}

/// Sorts the elements 0 .. count - 1 that `compare(i, j)` (negative, zero or
/// positive) and `exchange(i, j)` reach by index. `full()` is called each
/// time a partition step leaves all SortStackRoom slots pending; a range
/// that then finds no room is not pushed and is left to the insertion pass,
/// which still sorts it. Returns the most ranges pending at once.
///
/// With a `depthlimit` above 0, a range that has been partitioned that many
/// times over without getting down to the short size is heap sorted
/// instead, so orders that defeat the middle pivot (organ pipes, two
/// interleaved runs) cost n log n, not n squared. It changes the order of
/// equal elements in those ranges, so only a sort whose equal elements are
/// indistinguishable may ask for it.
template <class Compare, class Exchange, class Full>
int rangesort(size_t count, Compare compare, Exchange exchange, Full full, size_t depthlimit = 0) {
  if (count < 2) return 0;
  struct Range {
    size_t lo, hi;
    size_t depth;
  };
  Range stack[SortStackRoom];
  int pending = 0;
  int peak = 0;
  size_t depth = 0;
  auto push = [&](size_t lo, size_t hi) {
    if (pending == SortStackRoom) return;
    stack[pending++] = Range{lo, hi, depth};
    peak = std::max(peak, pending);
  };

  push(0, count - 1);
  while (pending > 0) {
    const Range r = stack[--pending];
    if (r.hi - r.lo < 6) continue;
    const size_t lo = r.lo, hi = r.hi;
    if (depthlimit > 0 && r.depth >= depthlimit) {
      heaprange(lo, hi, compare, exchange);
      continue;
    }
    depth = r.depth + 1;
    // The pivot stays at lo while the range is partitioned.
    exchange(lo, lo + (hi - lo) / 2);
    size_t i = lo + 1, j = hi;
    while (i <= j) {
      while (i < j && compare(i, lo) < 0) ++i;
      while (j >= i && compare(lo, j) < 0) --j;
      if (i >= j) break;
      exchange(i, j);
      ++i;
      --j;
    }
    exchange(lo, j);

    // The longer part goes below the shorter, so the shorter is taken next.
    if (j - lo > hi - j) {
      if (lo + 1 < j) push(lo, j - 1);
      if (j + 1 < hi) push(j + 1, hi);
    } else {
      if (j + 1 < hi) push(j + 1, hi);
      if (lo + 1 < j) push(lo, j - 1);
    }
    if (pending == SortStackRoom) full();
  }

  for (size_t i = 1; i < count; ++i)
    for (size_t k = i; k > 0 && compare(k - 1, k) > 0; --k) exchange(k - 1, k);
  return peak;
}

}  // namespace dlr
