// Memory for the large tables of the catalogue in core. The tables that
// allocatecatalogue sets up ask for it: a table of 512 KB and more is
// mapped on its own, or with another in a room they share, aligned so that
// the kernel may back it with huge pages, and a catalogue at the limits
// costs a handful of page faults instead of several hundred, in every load
// and at every exit. A table that grows (DLRSCAN's, disk by disk) takes
// the same kind of memory for its new size. Smaller tables, tables built
// on the side (DLRSCAN's, which the ordinary heap hands round again from
// disk to disk), and every table in a sanitizer build (whose checks only
// see the ordinary heap) come from the ordinary allocator.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace dlr {

/// Room for `bytes` bytes of a table, mapped as above when `large`;
/// throws std::bad_alloc as operator new does when there is none.
void* allocatetable(size_t bytes, bool large);
/// Gives back what allocatetable gave for the same size and `large`.
void releasetable(void* p, size_t bytes, bool large) noexcept;

/// One mapping the tables of a catalogue share, handed out in the order
/// the tables are allocated: together they take fewer huge pages than each
/// in one of its own (a page the kernel clears and the run keeps whole,
/// however little of it a table fills). Its memory goes back when the last
/// table taken from it is gone. Smaller than a mapped table, and in a
/// sanitizer build, it holds nothing and each table takes its own memory.
class TableRoom {
 public:
  explicit TableRoom(size_t bytes);
  ~TableRoom();
  TableRoom(const TableRoom&) = delete;
  TableRoom& operator=(const TableRoom&) = delete;

  /// n bytes of the room, aligned for any table; null when too few are
  /// left.
  void* take(size_t n) noexcept;
  /// True when p lies in the room.
  bool holds(const void* p) const noexcept;
  /// Gives the memory of a table that left the room (n bytes at p) back
  /// to the system, so that a table that outgrew it costs no more than one
  /// mapped on its own.
  void giveback(void* p, size_t n) noexcept;

 private:
  unsigned char* base = nullptr;
  size_t size = 0;
  size_t used = 0;
};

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
  /// A table for the limits, taken from the room while it has enough.
  explicit TableAllocator(std::shared_ptr<TableRoom> room) noexcept
      : large(true), room(std::move(room)) {}
  template <class U>
  TableAllocator(const TableAllocator<U>& other) noexcept : large(other.large), room(other.room) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (room)
      if (void* p = room->take(n * sizeof(T))) return static_cast<T*>(p);
    return static_cast<T*>(allocatetable(n * sizeof(T), large));
  }
  void deallocate(T* p, size_t n) noexcept {
    // A table in the room goes back with the room; its pages go at once.
    if (room && room->holds(p)) {
      room->giveback(p, n * sizeof(T));
      return;
    }
    releasetable(p, n * sizeof(T), large);
  }
  template <class U>
  bool operator==(const TableAllocator<U>& other) const noexcept {
    return large == other.large && room == other.room;
  }

  /// The table is one that allocatecatalogue sets up for the limits.
  bool large;
  std::shared_ptr<TableRoom> room;
};

}  // namespace dlr
