// ImageDisk (.IMD) files written from a flat sector image, for the tests
// of the reader: written from the format's public description, with the
// kinds of sector record ImageDisk writes (compressed, unavailable,
// deleted, read with an error), interleaved sector numbering and the
// optional cylinder and head maps.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace dlr::imd {

/// Sector record types.
enum Record : uint8_t {
  Unavailable = 0,
  Normal = 1,
  Compressed = 2,
  Deleted = 3,
  DeletedCompressed = 4,
  Error = 5,
  ErrorCompressed = 6,
  DeletedError = 7,
  DeletedErrorCompressed = 8,
};

struct Layout {
  unsigned cylinders = 80, heads = 2, sectors = 18;
  unsigned sectorSize = 512;
  /// The number of a track's first sector.
  unsigned firstSector = 1;
  /// Sectors of one repeated byte as compressed records.
  bool compress = true;
  /// Sectors numbered in this interleave within a track (1: in order).
  unsigned interleave = 1;
  bool cylinderMap = false, headMap = false;
  std::string comment;
  /// Sectors, as their numbers in the flat image (from 0), recorded as
  /// unavailable, as deleted data, or as read with an error.
  std::set<uint64_t> unavailable, deleted, errors;
  /// Tracks ((cylinder * heads + head)) left out of the file.
  std::set<uint64_t> missingTracks;
};

/// The layout of a standard PC floppy of this size (160K to 2.88M; a 1.44M
/// one for other sizes).
Layout floppylayout(size_t bytes);

/// The flat image (cylinders, heads, sectors; bytes past its end taken as
/// zeros) as an ImageDisk file. Needs nothing of the test framework, so
/// that the fuzz seeds are written with it too.
std::string writeimd(const std::string& flat, const Layout& layout);

}  // namespace dlr::imd
