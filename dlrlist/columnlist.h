// The column listing: the selected entries in 1 to 10 newspaper columns per
// page, built in memory one page at a time and printed row by row, in the
// three forms of ListingMode: the listing of menu keys 1 to 9, the backup
// check of key B (backup.h: its disk, order and print rule, and a second
// title line), the disk covers of key C (one framed page per disk, its
// geometry from the printer definition). The entry point, columnlisting, is declared
// with the other reports in reports.h.
#pragma once

#include "common/config/config.h"
#include "dlrlist/output.h"
#include "dlrlist/printdef.h"

namespace dlr {

/// Sets the geometry of a run in page.listColumns columns (1 to 10): the
/// sink's pageLines, leftMargin and lineWidth, and page.cellWidth. Covers
/// take it from the printer definition, the listings from the
/// Config. Columns are cellWidth wide with two blanks between them, and
/// lineWidth is what whole columns fill. False when the page would have a
/// negative size (a margin wider than the line, a cover shorter than its
/// frame), which no memory can hold.
bool pagegeometry(const Config& cfg, const PrinterDefinition& def, ListingMode mode,
                  OutputSink& sink, PageBuffer& page);

}  // namespace dlr
