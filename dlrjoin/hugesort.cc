#include "dlrjoin/hugesort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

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

/// The procedure both sorts share: "hugesort failure" shown once.
template <class Compare, class Exchange>
int sortranges(Console& con, size_t count, Compare compare, Exchange exchange) {
  bool failureShown = false;
  return rangesort(
      count, compare, exchange,
      [&] {
        if (!failureShown) showmessage(con, "hugesort failure", 0);
        failureShown = true;
      },
      depthlimit(count));
}

/// A name entry with its strcmp order as two numbers: the bytes up to the
/// first zero, big-endian, zeros after it.
struct NameKey {
  uint64_t head;
  uint32_t tail;
  std::array<char, NameTableWidth> bytes;
};

NameKey namekey(const char* entry) {
  NameKey k{0, 0, {}};
  std::memcpy(k.bytes.data(), entry, NameTableWidth);
  bool ended = false;
  for (size_t i = 0; i < NameTableWidth; ++i) {
    const uint8_t b = ended ? 0 : static_cast<uint8_t>(entry[i]);
    ended = b == 0;
    if (i < 8)
      k.head = k.head << 8 | b;
    else
      k.tail = k.tail << 8 | b;
  }
  return k;
}

int comparekeys(const NameKey& a, const NameKey& b) {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  return a.tail < b.tail ? -1 : a.tail > b.tail ? 1 : 0;
}

int comparestrings(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

int hugesort(Console& con, void* base, size_t count, size_t width, HugesortCompare compare) {
  uint8_t* elements = static_cast<uint8_t*>(base);
  auto at = [&](size_t i) { return elements + i * width; };
  return sortranges(
      con, count, [&](size_t i, size_t j) { return compare(at(i), at(j)); },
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
      });
}

int hugesortnames(Console& con, char* table, size_t count) {
  std::unique_ptr<NameKey[]> keys(new (std::nothrow) NameKey[count]);
  if (!keys) return hugesort(con, table, count, NameTableWidth, comparestrings);
  for (size_t i = 0; i < count; ++i) keys[i] = namekey(table + i * NameTableWidth);
  NameKey* k = keys.get();
  int peak = sortranges(
      con, count, [k](size_t i, size_t j) { return comparekeys(k[i], k[j]); },
      [k](size_t i, size_t j) { std::swap(k[i], k[j]); });
  for (size_t i = 0; i < count; ++i)
    std::memcpy(table + i * NameTableWidth, k[i].bytes.data(), NameTableWidth);
  return peak;
}

}  // namespace dlr
