// Catalogues of any size for the benchmarks, written as descriptions for
// the fixture writer: disks in catalogue order with their subdirectories
// and files, .ARC files followed by their members, disk and subdirectory
// comment entries, comments and categories, and file names that recur on
// several disks as backup copies do. The same seed gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dlr {

/// What one catalogue holds. `files` counts every file record, comment
/// entries and .ARC members included, as the catalogue's header does.
struct BenchShape {
  uint16_t disks = 1000;
  uint16_t subdirs = 125;  // besides the root
  uint16_t files = 1000;
  uint32_t seed = 1;
};

/// The shape of the benchmark sizes: n disks, n files, n / 8 subdirectories.
BenchShape benchshape(uint16_t n, uint32_t seed = 1);

/// The description of the catalogue.
std::string benchdescription(const BenchShape& shape);

/// The catalogue's bytes; empty with *error set when the fixture writer
/// refuses the description.
std::string benchcatalogue(const BenchShape& shape, std::string* error);

/// A comment file of `lines` lines laid out as an annotated DIR listing
/// (name from column 1, extension from 10, comment from 14) that names
/// files of the catalogue of that shape, one line in ten a name it does
/// not hold.
std::string benchcomments(const BenchShape& shape, size_t lines);

}  // namespace dlr
