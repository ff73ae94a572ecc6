// The volume list: one line per disk with its free and total bytes, file
// and subdirectory counts, date indexed and bootable mark, optionally its
// comment and category; sorted by name, free space or date, to the printer,
// the screen, a disk file or a delimited export file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/config/config.h"
#include "common/config/dates.h"
#include "common/console/console.h"
#include "common/console/prompts.h"
#include "common/platform/host.h"
#include "dlrlist/output.h"

namespace dlr {

/// volumeSortOption values; "U" typed gives 'U' - '0'.
constexpr uint16_t VolumeByName = 0;
constexpr uint16_t VolumeByFreeSpace = 1;
constexpr uint16_t VolumeByDate = 2;
constexpr uint16_t VolumeUnsorted = 'U' - '0';

/// Lists the volumes. quick 0 (V) asks for the order, the comments and the
/// destination; quick 1 (Ctrl-V) lists at once on the screen in the order
/// already in volumeSortOption (the menu sets date indexed) without
/// comments. A typed order is kept in volumeSortOption. start is the date
/// and time of the run for the headings. Failures are told to the user;
/// sink.stream is the standard output again afterwards.
void vollist(Console& con, const Config& cfg, Catalogue& cat, OutputSink& sink,
             const DriveCheck& check, const DateTime& start, uint16_t& volumeSortOption, int quick);

}  // namespace dlr
