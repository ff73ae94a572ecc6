// The reports the main menu starts. Each takes the program object, whose
// listColumns, volumeSortOption and printer definition the menu has set
// before the call, and returns to the menu when done or cancelled, having
// told the user about any failure.
#pragma once

#include "dlrlist/lister.h"

namespace dlr {

/// The column listing of the selected files in listColumns newspaper
/// columns, in one of its three forms.
void columnlisting(Lister& l, ListingMode mode);

/// Disk labels (key L).
void printlabels(Lister& l);

/// The volume list: quick 0 asks for the order and the destination (key V),
/// 1 shows it on the screen in the preset order (Ctrl-V).
void vollist(Lister& l, int quick);

}  // namespace dlr
