// The screen colour dialog: style, foreground and background of normal
// text, highlights and status information (and the border in colour direct
// video), chosen with single keys and shown live.
#pragma once

#include "common/console/console.h"

namespace dlr {

/// Runs the dialog on con.settings until Enter. Every key redraws the rows
/// in the new attributes; only the colour settings and the screen change.
void colourdialog(Console& con);

}  // namespace dlr
