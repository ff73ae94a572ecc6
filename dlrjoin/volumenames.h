// The merge's duplicate check on volume names: the names are gathered as
// the disk records stream past, and the ones met more than once come out
// sorted, each once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/util/bytewords.h"
#include "dlrjoin/hugesort.h"

namespace dlr {

class VolumeNameCheck {
 public:
  /// The most names a check takes: a slot holds a name's place in 16 bits.
  static constexpr size_t MaxNames = 0xFFFF;

  /// Room for `count` names, at most MaxNames; false when the memory
  /// cannot be had.
  bool reserve(size_t count);
  /// One disk's stored name. Like strcmp, the check sees its bytes up to
  /// the first zero (at most the first 11). Names beyond the room reserved
  /// are not counted.
  void add(std::string_view name) {
    if (numAdded == room) return;
    ++numAdded;
    const Key k = keyof(name);
    // Most names find their first slot free.
    const size_t s = hashof(k) & slotMask;
    if (slots[s] == 0)
      enter(s, k);
    else
      probe(s, k);
  }
  /// Every name added more than once, once each, as a table of entries
  /// NameTableWidth bytes apart (the name, zeros after it), sorted into
  /// strcmp order by hugesortnames. Call once, after the last add.
  std::vector<char> duplicates(Console& con);

 private:
  /// Each name met is kept once, as two numbers whose order is the strcmp
  /// order of the name: its bytes up to the first zero, big-endian, zeros
  /// after it, the first eight in `heads`, the rest in the top three bytes
  /// of `tails`. The low byte of a tail stands for the entry's terminator,
  /// always zero, so the check keeps there how often the name was met (1,
  /// or 2 for more).
  struct Key {
    uint64_t head;
    uint32_t tail;
  };
  static constexpr uint32_t TerminatorByte = 0xFF;

  static Key keyof(std::string_view name) {
    constexpr size_t Bytes = NameTableWidth - 1;
    if (name.size() < Bytes) return slowkey(name);
    // Bytes 0-7, then 7-10 shifted over byte 7.
    Key k;
    uint32_t last;
    std::memcpy(&k.head, name.data(), 8);
    std::memcpy(&last, name.data() + Bytes - 4, 4);
    if constexpr (std::endian::native == std::endian::little) {
      k.head = __builtin_bswap64(k.head);
      last = __builtin_bswap32(last);
    }
    k.tail = last << 8;
    // A zero among the 11 bytes ends the name there.
    if (bytewords::anyzero(k.head) ||
        bytewords::anyzero(~uint64_t{0xFFFFFFFF} | k.tail | TerminatorByte))
      return slowkey(name);
    return k;
  }
  static Key slowkey(std::string_view name);
  /// Every bit of the name reaches the low bits that pick the slot.
  static size_t hashof(const Key& k) {
    const uint64_t hash =
        (k.head ^ (uint64_t{k.tail} * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
  }
  void enter(size_t slot, const Key& k) {
    heads[numKeys] = k.head;
    tails[numKeys] = k.tail | 1;
    slots[slot] = static_cast<uint16_t>(++numKeys);
  }
  /// From an occupied slot on: the name's own, or the first free one.
  void probe(size_t slot, const Key& k);

  std::unique_ptr<uint64_t[]> heads;
  std::unique_ptr<uint32_t[]> tails;
  size_t numKeys = 0;
  size_t numAdded = 0;
  size_t room = 0;
  /// Open addressing: index + 1 of a name's key, 0 when free.
  std::unique_ptr<uint16_t[]> slots;
  size_t slotMask = 0;
  /// The names met a second time, in the order they were.
  std::vector<char> repeated;
};

}  // namespace dlr
