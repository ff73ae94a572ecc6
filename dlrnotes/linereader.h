// The reader of DLRNOTES's comment files: plain text lines as an editor or
// a directory listing leaves them, cleaned for the column rules.
#pragma once

#include <cstddef>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// The longest line the reader returns; the rest of a longer line comes as
/// the next line.
constexpr size_t CommentLineLength = 254;
constexpr size_t TabWidth = 8;

/// Reads the next line from a stream opened in text mode (so a Ctrl-Z ends
/// the file): the bytes up to a line feed with bit 7 cleared, carriage
/// returns dropped and each tab as blanks up to the next multiple of 8
/// columns, at most CommentLineLength characters. False at end of file,
/// also for a last line without a line feed.
bool readcommentline(Stream& in, std::string& line);

}  // namespace dlr
