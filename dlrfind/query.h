// The query of DLRFIND: the catalogue entries a command line asks for,
// tested with the file selection's own tests, so that a pattern finds on
// the command line what it selects in DLRLIST.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/console/prompts.h"

namespace dlr {

/// What to find. Texts are in code page 437, upper-cased where the file
/// selection upper-cases what is typed.
struct Query {
  /// Name patterns, split as the file selection splits a spec; the union
  /// is found. Empty: every file.
  SpecList names;
  /// Volume name pattern, blank-padded as the file selection pads it.
  std::optional<std::string> disk;
  /// Texts the comment or the category must contain (case ignored).
  std::optional<std::string> comment;
  std::optional<std::string> category;
  /// Only .ARC files and their members.
  bool arcOnly = false;
};

/// A name pattern given on the command line ("*.COM", "READ*.*") split
/// into name and extension as the file selection splits a typed one. None, with
/// *why set, for an empty pattern, one with more than 8 name or 3
/// extension characters or a second '.', a path, or a character that no
/// file name in code page 437 can hold.
std::optional<SpecEntry> namepattern(std::string_view arg, std::string* why);

/// A volume name pattern given with --disk, padded as the file selection
/// pads a typed disk name. None, with *why set, for an empty pattern, one
/// longer than a volume name, or a character code page 437 lacks.
std::optional<std::string> volumepattern(std::string_view arg, std::string* why);

/// A text given with --comment or --category, upper-cased, in code page
/// 437; wildcards in it are plain characters. None, with *why set, when it
/// holds a character code page 437 lacks or a control character (named:
/// "a tab cannot be searched for"). The patterns refuse control characters
/// the same way.
std::optional<std::string> containedtext(std::string_view arg, std::string* why);

/// A control character named in a message: "a tab", "a line feed",
/// "a carriage return", "an escape", else "the control character 0x01".
std::string controlname(char c);

/// The numbers of the entries the query finds, in catalogue order. Disk
/// and subdirectory comment entries take part only when a comment or a
/// category text is asked for: they describe disks and folders, not files.
/// The disk pattern sees a short volume name stored ended by a line feed
/// as the blank-padded name it stands for.
std::vector<uint16_t> runquery(const Catalogue& cat, const Query& q);

}  // namespace dlr
