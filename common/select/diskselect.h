// Disk selection: the disks of covers and labels chosen by volume name and
// date indexed. The selection list receives every catalogue entry on a
// chosen disk, comment entries included, in catalogue order.
#pragma once

#include <cstdint>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/select/fileselect.h"

namespace dlr {

/// Asks for the disk options and their values and fills cat.workList with
/// the entries of the disks that pass. Returns 0 when at least one entry was
/// selected, 1 when cancelled, refused or nothing matched (told to the user,
/// silently for ESC and empty values). sel.diskPattern stays set until the
/// next selection.
int selectdisks(Console& con, Catalogue& cat, Selection& sel);

/// 1 when disk d fails the disk name (option 1) or date indexed (option 2)
/// test in force, else 0.
int diskrejected(const Catalogue& cat, const Selection& sel, uint16_t d);

}  // namespace dlr
