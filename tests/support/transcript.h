// What the user saw of the bytes a test's fake display captured.
#pragma once

#include <string>
#include <string_view>

namespace dlr {

/// The bytes without their escape sequences (colours, cursor moves,
/// erasing); text and the control bytes CR, LF, BS and BEL stay as they
/// were.
std::string withoutescapes(std::string_view bytes);

/// Whether a transcript keeps the bells: as "\a" where each one sounded,
/// or not at all.
enum class Bells { Kept, Dropped };

/// What the user read of DOS-call output, line by line as the terminal
/// showed it, each line end as "\n": a backspace steps back and the next
/// character types over, CR goes back to the start of the line, "ESC [ K"
/// cuts the line at the cursor, a cursor move or a cleared screen starts a
/// new line at the column moved to (what was shown before stays in the
/// transcript), other escape sequences leave no trace.
std::string transcript(std::string_view bytes, Bells bells = Bells::Kept);

/// How many times `what` stands in `text`, overlapping places counted.
size_t count(std::string_view text, std::string_view what);

}  // namespace dlr
