/*
 * Finds the volume names that occur more than once, with a hash table whose slots hold a key's
 * index plus one, 0 meaning free. The low byte of a stored tail tells whether the key was met once
 * (1) or already reported (2). reserve must succeed before names are probed, and duplicates hands
 * the list away at the end.
 */
#include "dlrjoin/volumenames.h"

#include <new>

namespace dlr {

namespace {

constexpr size_t HeadBytes = 8;
constexpr size_t TailBytes = NameTableWidth - 1 - HeadBytes;

}  // namespace

// Packs the first character into the highest byte and stops at a zero or the end: "AB" gives a
// head of 0x4142 followed by six zero bytes.
VolumeNameCheck::Key VolumeNameCheck::slowkey(std::string_view name) {
  Key k{0, 0};
  const auto* p = reinterpret_cast<const uint8_t*>(name.data());
  for (size_t i = 0; i < HeadBytes + TailBytes && i < name.size() && p[i] != 0; ++i) {
    if (i < HeadBytes)
      k.head |= uint64_t{p[i]} << (56 - 8 * i);
    else
      k.tail |= uint32_t{p[i]} << (24 - 8 * (i - HeadBytes));
  }
  return k;
}

bool VolumeNameCheck::reserve(size_t count) {
  heads.reset();
  tails.reset();
  slots.reset();
  room = numKeys = numAdded = 0;
  repeated.clear();
  if (count > MaxNames) return false;
  // At most half the slots in use keeps the probe runs short. The keys'
  // pages are met only as names arrive.
  size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  heads.reset(new (std::nothrow) uint64_t[count]);
  tails.reset(new (std::nothrow) uint32_t[count]);
  slots.reset(new (std::nothrow) uint16_t[capacity]());
  if (!heads || !tails || !slots) {
    heads.reset();
    tails.reset();
    slots.reset();
    return false;
  }
  room = count;
  slotMask = capacity - 1;
  return true;
}

void VolumeNameCheck::probe(size_t slot, const Key& k) {
  // The search ends because at least half the slots stay free.
  for (size_t s = slot;; s = (s + 1) & slotMask) {
    if (slots[s] == 0) {
      enter(s, k);
      return;
    }
    const size_t at = slots[s] - 1u;
    if (heads[at] != k.head || (tails[at] ^ k.tail) > TerminatorByte) continue;
    if ((tails[at] & TerminatorByte) == 1) {
      // The 2 keeps a third occurrence from being listed again.
      tails[at] = k.tail | 2;
      char entry[NameTableWidth];
      for (size_t b = 0; b < HeadBytes; ++b) entry[b] = static_cast<char>(k.head >> (56 - 8 * b));
      for (size_t b = 0; b < TailBytes; ++b)
        entry[HeadBytes + b] = static_cast<char>(k.tail >> (24 - 8 * b));
      entry[NameTableWidth - 1] = 0;
      repeated.insert(repeated.end(), entry, entry + NameTableWidth);
    }
    return;
  }
}

std::vector<char> VolumeNameCheck::duplicates(Console& con) {
  hugesortnames(con, repeated.data(), repeated.size() / NameTableWidth);
  return std::move(repeated);
}

}  // namespace dlr
