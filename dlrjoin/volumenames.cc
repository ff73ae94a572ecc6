#include "dlrjoin/volumenames.h"

#include <new>

namespace dlr {

namespace {

constexpr uint32_t TerminatorByte = 0xFF;
/// How many names ahead the table's slot is fetched while one is entered.
constexpr size_t FetchAhead = 16;

}  // namespace

bool VolumeNameCheck::reserve(size_t count) {
  // At most half the slots in use keeps the probe runs short.
  size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  keys.reset(new (std::nothrow) Key[count]);
  slots.reset(new (std::nothrow) uint32_t[capacity]());
  if (!keys || !slots) {
    keys.reset();
    slots.reset();
    room = 0;
    return false;
  }
  room = count;
  numKeys = 0;
  slotMask = capacity - 1;
  return true;
}

void VolumeNameCheck::add(std::string_view name) {
  if (numKeys == room) return;
  Key& k = keys[numKeys++];
  k = Key{};
  for (size_t i = 0; i < NameTableWidth - 1 && i < name.size() && name[i] != 0; ++i) {
    const uint64_t b = static_cast<uint8_t>(name[i]);
    if (i < 8)
      k.head |= b << (56 - 8 * i);
    else
      k.tail |= static_cast<uint32_t>(b) << (24 - 8 * (i - 8));
  }
  // Every bit of the name reaches the low bits that pick the slot.
  uint64_t hash = k.head ^ (uint64_t{k.tail} * 0x9E3779B97F4A7C15ull);
  hash = (hash ^ (hash >> 31)) * 0xBF58476D1CE4E5B9ull;
  k.hash = static_cast<uint32_t>(hash ^ (hash >> 29));
}

std::vector<char> VolumeNameCheck::duplicates(Console& con) {
  // The names are entered in one run once all are known, the slot of a
  // name some way ahead fetched meanwhile: the table is larger than the
  // caches, and a slot waited for costs more than the rest of the step.
  std::vector<char> table;
  for (size_t i = 0; i < numKeys; ++i) {
    if (i + FetchAhead < numKeys) __builtin_prefetch(&slots[keys[i + FetchAhead].hash & slotMask]);
    Key& k = keys[i];
    for (size_t s = k.hash & slotMask;; s = (s + 1) & slotMask) {
      if (slots[s] == 0) {
        k.tail |= 1;
        slots[s] = static_cast<uint32_t>(i + 1);
        break;
      }
      Key& first = keys[slots[s] - 1];
      if (first.head != k.head || (first.tail ^ k.tail) > TerminatorByte) continue;
      if ((first.tail & TerminatorByte) == 1) {
        first.tail = (first.tail & ~TerminatorByte) | 2;
        char entry[NameTableWidth];
        for (size_t b = 0; b < 8; ++b) entry[b] = static_cast<char>(first.head >> (56 - 8 * b));
        for (size_t b = 0; b < 3; ++b) entry[8 + b] = static_cast<char>(first.tail >> (24 - 8 * b));
        entry[NameTableWidth - 1] = 0;
        table.insert(table.end(), entry, entry + NameTableWidth);
      }
      break;
    }
  }
  hugesortnames(con, table.data(), table.size() / NameTableWidth);
  return table;
}

}  // namespace dlr
