// The merge's sort of the volume-name table: an iterative quicksort on a
// small fixed stack of pending ranges, finished by one insertion pass.
#pragma once

#include <cstddef>

#include "common/console/console.h"
#include "common/select/rangesort.h"

namespace dlr {

/// Room for pending ranges. Taking the smaller part next keeps the stack
/// far below this for any table the merge can build.
constexpr int HugesortStackRoom = SortStackRoom;

using HugesortCompare = int (*)(const void*, const void*);

/// Sorts `count` elements of `width` bytes each, stored one after another
/// from `base`, into ascending order of `compare`. Elements are exchanged
/// byte by byte and addressed from their index, so the array may be of any
/// size. Should the pending ranges ever fill the stack, "hugesort failure"
/// is shown (once) and ranges that find no room are left to the insertion
/// pass, which still sorts them. Returns the most ranges pending at once.
int hugesort(Console& con, void* base, size_t count, size_t width, HugesortCompare compare);

/// Width of an entry of the merge's volume-name table: a name and the zeros
/// after it, a zero byte always among the entry's bytes.
constexpr size_t NameTableWidth = 12;

/// hugesort of such a table with strcmp, done on integer keys: the same
/// steps, so the same table byte for byte (the bytes after each name's
/// terminator included), the same message and the same result.
int hugesortnames(Console& con, char* table, size_t count);

}  // namespace dlr
