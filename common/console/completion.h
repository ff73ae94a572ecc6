// File-name completion: a typed name is completed part by part (drive,
// directory, base name, extension) from the current or environment value
// and then from a built-in default such as "DISKLORE.DIR".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dlr {

/// The four parts of a file name. An empty part counts as not given.
struct PathParts {
  std::string drive;      // "X:" when the second character is ':'
  std::string directory;  // every component with its separator, as typed
  std::string name;       // after the last separator, up to the first '.'
  std::string extension;  // from that '.' (included) to the end
};

/// Splits a name into its parts. Components, base name and extension are
/// kept whole: a cut to DOS lengths would name another file on the host.
PathParts splitpath(std::string_view path);

/// Each part from the primary when given there, else from the fallback.
std::string mergepath(std::string_view primary, std::string_view fallback);

/// Every part from the first of primary, secondary and deflt that gives it.
std::string completename(const std::optional<std::string>& primary,
                         const std::optional<std::string>& secondary, std::string_view deflt);

/// Name and extension of a catalogue file for the listing titles, completed
/// from "DISKLORE.DIR" and upper-cased: "A:\DATA\CAT" gives "CAT.DIR".
std::string barefilename(std::string_view fileName);

/// The name with its extension replaced by ".BAK" (drive, directory and
/// base name kept).
std::string backupname(std::string_view name);

/// True when the name's extension is ".BAK" in any case: DOS names "x.bak"
/// and "X.BAK" are the same file.
bool isbackupname(std::string_view name);

}  // namespace dlr
