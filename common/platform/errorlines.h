// The messages of the command-line programs (DLRSCAN, DLRFIND): lines on
// standard error that begin with the program's name.
#pragma once

#include <string_view>

#include "common/platform/host.h"

namespace dlr {

/// Writes each line of the text to standard error as "PROGRAM: LINE" and
/// flushes it; empty lines are left out. The text may mix host names with
/// catalogue bytes: whatever would act on the terminal (controls, C1
/// controls, bytes that are not UTF-8) shows as its code page 437 glyph.
void tellerror(CommandHost& host, std::string_view program, std::string_view text);

/// A command line error: the error as tellerror writes it, then "Try
/// 'PROGRAM --help' for more information.".
void tellusageerror(CommandHost& host, std::string_view program, std::string_view error);

}  // namespace dlr
