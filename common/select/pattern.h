// Name patterns: '*' and '?' wildcards over file names, extensions, disk
// names, paths, comments and categories. Patterns are typed upper-cased;
// the compared text is upper-cased as it is read, so the case of the
// catalogue's texts does not matter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/console/prompts.h"

namespace dlr {

/// 1 when the text matches the pattern, else 0. A leading '*' followed by
/// more characters means "contains the rest"; any other '*' matches
/// whatever follows; '?' matches one character or the end of the text.
/// Both end at their first NUL.
int matchpattern(std::string_view pattern, std::string_view text);
/// matchpattern for texts that may be missing: a missing pattern or text
/// (no comment, no category) never matches.
int matchtext(const std::optional<std::string>& pattern, const std::optional<std::string>& text);

/// 1 when the needle occurs in the upper-cased text, wildcards taken as
/// ordinary characters; an empty text contains nothing.
int findtext(std::string_view needle, std::string_view text);

/// 1 when the SpecEntry's name pattern matches the entry's name and its
/// extension pattern the entry's extension.
int matchspec(const SpecEntry& spec, const FileEntry& entry);

}  // namespace dlr
