// DOS names for host names: the short names of a folder's files, made the
// way FAT file systems make them for long names, and volume names made
// from host names.
//
// A name that already is a DOS name but for case ("readme.txt") becomes
// that name in upper case. Any other name gets a basis and a numeric tail:
// code page 437 characters upper-cased (characters the code page lacks
// become "_"), spaces and leading dots dropped, the base from what stands
// before the last dot with the other dots dropped, the extension from the
// first three characters after it, characters DOS does not allow in names
// ("+,;=[]") as "_"; then "~1" (or the first free "~N"), the base cut so
// that base and tail take at most eight characters: "Program Files" is
// PROGRA~1, "archive.tar.gz" ARCHIV~1.GZ. The names that are DOS names
// take theirs first, so a long name never takes a name a file already has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dlr {

/// A DOS name: at most 8 and 3 characters, code page 437 bytes.
struct ShortName {
  std::string name, ext;
};

/// The DOS name a host name (UTF-8) already is but for case; none when it
/// is no DOS name.
std::optional<ShortName> asdosname(std::string_view name);

/// The basis of a host name that is no DOS name: its name part uncut (at
/// least "_"), its extension of at most three characters.
ShortName basisof(std::string_view name);

/// The short names of one folder, handed out one by one: the DOS names the
/// folder's files have are claimed first, then each long name gets its
/// basis with the first free "~N". The next N to try is kept for each cut
/// of a basis with its extension, so that a folder of n names costs time
/// in proportion to n however many share a stem.
class ShortNameTable {
 public:
  /// Takes the name when no name of the table is alike; false when one is.
  bool claim(const ShortName& s);
  /// The short name of a name that is no DOS name (or one whose DOS name
  /// was taken): "PROGRA~1", "ARCHIV~2.GZ", the tail growing into the base
  /// past ~9. Once the ~9999999 names of a stem are all taken it is given
  /// again (no folder holds so many).
  ShortName withtail(const ShortName& basis);

 private:
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, uint32_t> nexttail;
};

/// The short names of the names of one folder, in the same order, no two
/// alike. Names are UTF-8 (bytes that are no UTF-8 count as characters the
/// code page lacks).
std::vector<ShortName> shortnames(const std::vector<std::string>& names);

/// "NAME.EXT", or "NAME" without an extension.
std::string whole(const ShortName& s);

/// A host name in the characters of a volume name, uncut: code page 437
/// characters upper-cased, characters DOS does not allow in a volume label
/// (control characters and *?/\|.,;:+=<>[]") and characters the code page
/// lacks as "_".
std::string labelform(std::string_view name);

/// A volume name made from a host name: its labelform cut to 11
/// characters. Empty for an empty name.
std::string volumenamefor(std::string_view name);

}  // namespace dlr
