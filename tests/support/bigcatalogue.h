// Catalogues at the table limits, for the tests that load, save, merge and
// kill programs on the largest catalogues the suite allows.
#pragma once

#include <cstdint>
#include <string>

namespace dlr {

/// The largest table the configuration dialog allows.
constexpr uint16_t MaxTable = 16379;

/// The bytes of a catalogue of `n` disks, subdirectories and files: file i
/// (named F<i mod 1000>) in subdirectory i on disk i, sizes falling, a
/// comment on every third and a category on every fifth; every seventh file
/// is an .ARC member of the file before it. The disks are named D00000 on,
/// or with another first letter.
std::string bigcatalogue(uint16_t n, char diskletter = 'D');

}  // namespace dlr
