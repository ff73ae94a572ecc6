// Memory for the large tables of the catalogue in core. The tables that
// allocatecatalogue sets up for the limits ask for it: a table of 512 KB
// and more is then mapped on its own, aligned so that the kernel may back
// it with huge pages, and a catalogue at the limits costs a handful of
// page faults instead of several hundred, in every load and at every exit.
// Smaller tables, tables built on the side (DLRSCAN's, which the ordinary
// heap hands round again from disk to disk), and every table in a
// sanitizer build (whose checks only see the ordinary heap) come from the
// ordinary allocator.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace dlr {

/// Room for `bytes` bytes of a table, mapped as above when `large`;
/// throws std::bad_alloc as operator new does when there is none.
void* allocatetable(size_t bytes, bool large);
/// Gives back what allocatetable gave for the same size and `large`.
void releasetable(void* p, size_t bytes, bool large) noexcept;

/// The allocator of the catalogue's tables. It travels with the table's
/// storage when a table is moved or swapped, so each is given back the way
/// it was taken.
template <class T>
struct TableAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  explicit TableAllocator(bool large = false) noexcept : large(large) {}
  template <class U>
  TableAllocator(const TableAllocator<U>& other) noexcept : large(other.large) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocatetable(n * sizeof(T), large));
  }
  void deallocate(T* p, size_t n) noexcept { releasetable(p, n * sizeof(T), large); }
  template <class U>
  bool operator==(const TableAllocator<U>& other) const noexcept {
    return large == other.large;
  }

  /// The table is one that allocatecatalogue sets up for the limits.
  bool large;
};

}  // namespace dlr
