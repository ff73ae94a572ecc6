/*
 * Takes file names apart and builds new ones by choosing or replacing parts, working on the text
 * alone. splitpath does the parsing for the rest: mergepath fills gaps in one name from another,
 * and completename chains two such merges. barefilename goes through both to get an upper-case
 * name.
 */
#include "common/console/completion.h"

#include <cctype>

namespace dlr {

PathParts splitpath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  // The directory ends at the last separator, so dots in its components
  // ("A:\DATA.V2\CAT.DIR") stay with the directory.
  size_t last = path.find_last_of("\\/");
  if (last != std::string_view::npos) {
    parts.directory = path.substr(0, last + 1);
    path.remove_prefix(last + 1);
  }
  // Without a dot, npos serves as the length and the whole rest becomes the name.
  size_t dot = path.find('.');
  parts.name = path.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = path.substr(dot);
  return parts;
}

std::string mergepath(std::string_view primary, std::string_view fallback) {
  PathParts p = splitpath(primary);
  PathParts f = splitpath(fallback);
  auto pick = [](const std::string& a, const std::string& b) -> const std::string& {
    return a.empty() ? b : a;
  };
  return pick(p.drive, f.drive) + pick(p.directory, f.directory) + pick(p.name, f.name) +
         pick(p.extension, f.extension);
}

std::string completename(const std::optional<std::string>& primary,
                         const std::optional<std::string>& secondary, std::string_view deflt) {
  std::string_view x = deflt, y = deflt;
  if (primary || secondary) {
    // A missing candidate is replaced by the other, so the inner merge adds nothing new.
    x = primary ? *primary : *secondary;
    y = secondary ? *secondary : *primary;
  }
  return mergepath(mergepath(x, y), deflt);
}

std::string barefilename(std::string_view fileName) {
  constexpr std::string_view prefix = "Z:.\\";
  // The prefix gives both drive and directory, so those of fileName lose and exactly four
  // characters precede the name.
  std::string full = completename(mergepath(prefix, fileName), std::nullopt, "DISKLORE.DIR");
  for (char& c : full)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return full.substr(prefix.size());
}

namespace {
constexpr std::string_view BackupExtension = ".BAK";
}  // namespace

std::string backupname(std::string_view name) {
  PathParts p = splitpath(name);
  return p.drive + p.directory + p.name + std::string(BackupExtension);
}

bool isbackupname(std::string_view name) {
  std::string ext = splitpath(name).extension;
  // The whole extension must match: "x.old.bak" has ".old.bak" and fails here.
  if (ext.size() != BackupExtension.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(ext[i])) != BackupExtension[i]) return false;
  return true;
}

}  // namespace dlr
