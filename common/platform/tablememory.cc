/*
 * Serves table memory from two sources, the ordinary heap and private mappings aligned to huge
 * pages. mapped alone decides between them, and since releasetable asks it again, a table must
 * come back with the same size and large flag it was taken with. TableRoom holds one such mapping
 * and hands out pieces by moving used forward; its destructor unmaps the whole.
 */
#include "common/platform/tablememory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace dlr {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

constexpr size_t HugePage = size_t{2} << 20;
constexpr size_t MappedFrom = size_t{512} << 10;

bool mapped(size_t bytes, bool large) { return large && !Sanitized && bytes >= MappedFrom; }

// Works because HugePage is a power of two: 3 MB + 5 bytes becomes 4 MB.
size_t roundup(size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* allocatetable(size_t bytes, bool large) {
  if (!mapped(bytes, large)) return ::operator new(bytes == 0 ? 1 : bytes);
  // Mapped one huge page larger, the start moved to a huge page boundary
  // and the rest given back.
  size_t length = roundup(bytes);
  void* raw = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  // For a 4 MB length mapped at 5 MB, aligned is 6 MB: 1 MB goes back in front and 1 MB behind.
  uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  size_t tail = start + length + HugePage - (aligned + length);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

TableRoom::TableRoom(size_t bytes) {
  // base stays null for a small room, so take then gives null and holds false.
  if (!mapped(bytes, true)) return;
  base = static_cast<unsigned char*>(allocatetable(bytes, true));
  size = bytes;
}

TableRoom::~TableRoom() {
  if (base) releasetable(base, size, true);
}

void* TableRoom::take(size_t n) noexcept {
  constexpr size_t Align = alignof(std::max_align_t);
  const size_t start = (used + Align - 1) & ~(Align - 1);
  // Testing start first keeps size - start from wrapping, and no sum with n can overflow.
  if (!base || start > size || n > size - start) return nullptr;
  used = start + n;
  return base + start;
}

bool TableRoom::holds(const void* p) const noexcept {
  const auto* b = static_cast<const unsigned char*>(p);
  return base && b >= base && b < base + size;
}

void TableRoom::giveback(void* p, size_t n) noexcept {
  // The whole pages of the table go back to the system; the room never
  // hands them out again, and a page it shares with a neighbour stays.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds inwards: with 4096-byte pages, a table from address 100 to 10000 frees only 4096 to
  // 8192.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void releasetable(void* p, size_t bytes, bool large) noexcept {
  if (!p) return;
  if (!mapped(bytes, large)) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, roundup(bytes));
}

}  // namespace dlr
