// DLRFIND --extract: the files found copied out of the sources their disks
// were catalogued from, into DIR/VOLUME/PATH/NAME.EXT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"

namespace dlr {

/// Where a file goes below the extract folder: the folders (its volume,
/// then its folder's path, part by part) and its name, each a host name.
struct ExtractPlace {
  std::vector<std::string> folders;
  std::string name;
};

/// A DOS name (code page 437 bytes) as one host name: its characters in
/// UTF-8, a "/" as "_", the blanks and a line feed at its end dropped; an
/// empty name, "." and ".." get a "_" before them, so that no name leaves
/// the folder it is made in.
std::string hostname(std::string_view dosname);

/// The place of file f (an ordinary file or an .ARC file) of the catalogue.
ExtractPlace extractplace(const Catalogue& cat, uint16_t f);

}  // namespace dlr
