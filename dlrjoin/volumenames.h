// The merge's duplicate check on volume names: the names are gathered as
// the disk records stream past, and the ones met more than once come out
// sorted, each once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "dlrjoin/hugesort.h"

namespace dlr {

class VolumeNameCheck {
 public:
  /// Room for `count` names; false when the memory cannot be had.
  bool reserve(size_t count);
  /// One disk's stored name. Like strcmp, the check sees its bytes up to
  /// the first zero (at most the first 11). Names beyond the room reserved
  /// are not counted.
  void add(std::string_view name);
  /// Every name added more than once, once each, as a table of entries
  /// NameTableWidth bytes apart (the name, zeros after it), sorted into
  /// strcmp order by hugesortnames. Call once, after the last add.
  std::vector<char> duplicates(Console& con);

 private:
  /// A name as two numbers whose order is the strcmp order of the name:
  /// its bytes up to the first zero, big-endian, zeros after it. The last
  /// byte of `tail` stands for the entry's terminator, always zero, so the
  /// table keeps there how often the name was met (1, or 2 for more).
  struct Key {
    uint64_t head = 0;
    uint32_t tail = 0;
    uint32_t hash = 0;
  };

  std::unique_ptr<Key[]> keys;
  size_t numKeys = 0;
  size_t room = 0;
  /// Open addressing: index + 1 of the first key of its name, 0 when free.
  std::unique_ptr<uint32_t[]> slots;
  size_t slotMask = 0;
};

}  // namespace dlr
