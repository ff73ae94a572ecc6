/*
 * Builds an ImageDisk file in a string from a flat image. floppylayout picks the geometry by size;
 * writeimd then writes the text header and, track by track, a five-byte header, the sector
 * numbering map, the optional maps and one record per sector. Maps and records both follow the
 * interleaved order, so a reader can pair them.
 */
#include "tests/support/imdwriter.h"

#include <vector>

#include "common/disks/fatlayout.h"

namespace dlr::imd {

namespace {

// The size code of a sector size: 128 << code.
uint8_t sizecode(unsigned size) {
  // Rounds up to the next power: 512 gives 2, as 128 << 2 is 512.
  uint8_t code = 0;
  while ((128u << code) < size) ++code;
  return code;
}

bool uniform(const std::string& s) { return s.find_first_not_of(s[0]) == std::string::npos; }

}  // namespace

Layout floppylayout(size_t bytes) {
  Layout l;
  for (const FloppyFormat& f : FloppyFormats)
    if (size_t{f.kb} * 1024 == bytes) {
      l.heads = f.heads;
      l.sectors = f.sectorsPerTrack;
      // For 1.44M: 2880 / (2 * 18) = 80 cylinders.
      l.cylinders = f.sectors / (f.heads * f.sectorsPerTrack);
      return l;
    }
  return l;
}

std::string writeimd(const std::string& flat, const Layout& l) {
  std::string out = "IMD 1.18: 25/12/2026 14:05:09\r\n" + l.comment + "\x1A";
  const uint64_t trackBytes = uint64_t{l.sectors} * l.sectorSize;
  // 250 kbps MFM for double density, 500 kbps MFM above.
  const uint8_t mode = trackBytes > 9 * 512 ? 3 : 5;
  for (unsigned c = 0; c < l.cylinders; ++c)
    for (unsigned h = 0; h < l.heads; ++h) {
      const uint64_t track = uint64_t{c} * l.heads + h;
      // A track left out still counts in the flat numbering, so later tracks keep their sectors.
      if (l.missingTracks.count(track)) continue;
      uint8_t head = static_cast<uint8_t>(h);
      if (l.cylinderMap) head |= 0x80;
      if (l.headMap) head |= 0x40;
      out += static_cast<char>(mode);
      out += static_cast<char>(c);
      out += static_cast<char>(head);
      out += static_cast<char>(l.sectors);
      out += static_cast<char>(sizecode(l.sectorSize));
      // The order the sectors pass the head in: every interleave-th slot.
      std::vector<unsigned> order(l.sectors, l.sectors);
      // Six sectors at interleave 2 fill slots 0, 2, 4, then find 0 taken and go on at 1, 3, 5:
      // the order is 0 3 1 4 2 5.
      unsigned slot = 0;
      for (unsigned s = 0; s < l.sectors; ++s) {
        while (order[slot] != l.sectors) slot = (slot + 1) % l.sectors;
        order[slot] = s;
        slot = (slot + l.interleave) % l.sectors;
      }
      for (unsigned s : order) out += static_cast<char>(l.firstSector + s);
      if (l.cylinderMap) out.append(l.sectors, static_cast<char>(c));
      if (l.headMap) out.append(l.sectors, static_cast<char>(h));
      for (unsigned s : order) {
        const uint64_t n = track * l.sectors + s;
        if (l.unavailable.count(n)) {
          out += static_cast<char>(Unavailable);
          continue;
        }
        // The bound check keeps substr from throwing past the image's end.
        std::string data =
            n * l.sectorSize < flat.size() ? flat.substr(n * l.sectorSize, l.sectorSize) : "";
        data.resize(l.sectorSize, '\0');
        const bool packed = l.compress && uniform(data);
        uint8_t type = packed ? Compressed : Normal;
        // Flags add up: Normal 1 + 2 + 4 is DeletedError 7.
        if (l.deleted.count(n)) type += 2;
        if (l.errors.count(n)) type += 4;
        out += static_cast<char>(type);
        out += packed ? data.substr(0, 1) : data;
      }
    }
  return out;
}

}  // namespace dlr::imd
