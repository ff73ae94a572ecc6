// Memory for the large tables of the catalogue in core. A table of 512 KB
// and more is mapped on its own, aligned so that the kernel may back it
// with huge pages: a catalogue at the limits then costs a handful of page
// faults instead of several hundred, in every load and at every exit.
// Smaller tables, and every table in a sanitizer build (whose checks only
// see the ordinary heap), come from the ordinary allocator.
#pragma once

#include <cstddef>
#include <new>

namespace dlr {

/// Room for `bytes` bytes of a table; throws std::bad_alloc as operator
/// new does when there is none.
void* allocatetable(size_t bytes);
/// Gives back what allocatetable gave for the same size.
void releasetable(void* p, size_t bytes) noexcept;

/// The allocator of the catalogue's tables.
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() noexcept = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocatetable(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { releasetable(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TableAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace dlr
