// The backup check of menu key B, mode 2 of the column listing: the disk to
// check, the order that puts each file of that disk before its copies on
// the other disks, newest copy first, and the rule that lists a file only
// when no current copy follows it. The listing itself is the column
// listing's (columnlist.cc).
#pragma once

#include <cstdint>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/select/sort.h"

namespace dlr {

/// Asks for the disk to check and sets keys.backupCheckDisk to the first
/// disk whose stored name equals the answer blank-padded to 11 characters
/// (no wildcards, case as stored; the answer is upper-cased). Returns 1
/// for an empty answer or ESC (silently) and after "Disk not found in
/// database", else 0.
int askbackupdisk(Console& con, const Catalogue& cat, SortKeys& keys);

/// Sorts the selection by name, extension, the disk under check first and
/// date and time newest first, then clears the first key so that no group
/// change is ever seen. Returns sortfiles's result.
int sortforbackups(Console& con, Catalogue& cat, SortKeys& keys);

/// True when the entry at position i of the sorted selection is listed: a
/// file (not a comment entry) on the disk under check whose newest copy of
/// the same name and extension on another disk is missing or dated an
/// earlier day. Times are not compared.
bool needsbackup(const Catalogue& cat, const SortKeys& keys, size_t i);

/// The second heading line of a backup check page.
std::string backupheading(const Catalogue& cat, uint16_t d);

}  // namespace dlr
