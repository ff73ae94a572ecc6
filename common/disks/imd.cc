/*
 * Turns an ImageDisk file into a flat image in memory and lets the FAT reader catalogue that. The
 * file is loaded whole; the header is parsed first, since it leaves the position where the tracks
 * begin, then the track records are gathered, and only then can the size of the flat image be
 * worked out. What the steps remember of the file are offsets and a view into the loaded bytes, so
 * these must stay unchanged until the reader is done. Each step returns an empty string on success
 * and otherwise the reason for refusing, which ends the reading. Counts of absent and faulty
 * sectors become notes at the end.
 */
#include "common/disks/imd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/catalogue/records.h"
#include "common/disks/fat.h"

namespace dlr {

namespace {

constexpr uint8_t EndOfHeader = 0x1A;
constexpr uint8_t LastMode = 5, LastSizeCode = 6;
// The two high bits of the head byte announce optional maps after the sector numbers, the low six
// hold the head: 0xC1 is head 1 with both maps.
constexpr uint8_t CylinderMap = 0x80, HeadMap = 0x40, HeadBits = 0x3F;
constexpr uint8_t Unavailable = 0, LastRecordType = 8;
// No floppy comes near it; it bounds what a damaged image makes us hold.
constexpr uint64_t MostBytes = 64u << 20;

// One sector as the image records it.
struct Sector {
  // As recorded on the disk. Numbering may start anywhere; build() counts from the smallest number
  // in the image.
  uint8_t number;
  uint8_t type;
  size_t data;  // where its bytes (or its fill byte) are in the file
};

// Kept only when it has at least one sector, which build() relies on.
struct Track {
  uint8_t cylinder, head;
  size_t sectorSize;
  std::vector<Sector> sectors;
};

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The header's comment: its lines, control characters as blanks, blanks
// at their ends dropped, empty lines left out.
std::vector<std::string> commentlines(std::string_view text) {
  std::vector<std::string> out;
  std::string line;
  auto end = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    size_t lead = line.find_first_not_of(' ');
    // The limit applies after the leading blanks are gone, so they use up none of it.
    if (lead != std::string::npos) out.push_back(line.substr(lead, TextLineSize - 1));
    line.clear();
  };
  for (char c : text) {
    // A "\r\n" ends a line twice; the second one is empty and end() drops it.
    if (c == '\r' || c == '\n') {
      end();
      continue;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
    // into blanks.
    line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
  }
  // The last line may have no line end of its own.
  end();
  return out;
}

class ImdReader {
 public:
  ImdReader(ImageBytes& image, DiskContents& out) : image(image), out(out) {}

  std::string read() {
    // Checked before the resize, so the size of the file bounds what is allocated.
    if (image.size() > MostBytes) return "an ImageDisk image larger than 64 MiB";
    bytes.resize(static_cast<size_t>(image.size()));
    if (!image.readat(0, bytes.data(), bytes.size())) return "read error: " + image.error();
    if (std::string e = header(); !e.empty()) return e;
    if (std::string e = tracks(); !e.empty()) return e;
    MemoryImage flat;
    if (std::string e = build(flat.data); !e.empty()) return e;
    if (std::string e = readfatimage(flat, out); !e.empty()) return e;
    // Added after the FAT reader has run, so its own notes come first.
    if (missing)
      out.notes.push_back(plural(missing, "sector", "sectors") + " of the disk " +
                          (missing == 1 ? "is" : "are") +
                          " not in the image (not read when it was made) and read as zeros");
    if (faulty)
      out.notes.push_back(plural(faulty, "sector was", "sectors were") +
                          " read with a data error when the image was made");
    out.comments = commentlines(comment);
    return {};
  }

 private:
  std::string header() {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "IMD ", 4) != 0)
      return "not an ImageDisk image (its header does not begin with \"IMD \")";
    const auto* end =
        static_cast<const uint8_t*>(std::memchr(bytes.data(), EndOfHeader, bytes.size()));
    if (!end) return "damaged ImageDisk header (no end mark 0x1A)";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<size_t>(end - bytes.data()));
    // The first line holds the signature and is no part of the comment; with no line end the
    // comment stays empty.
    const size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) comment = text.substr(lineEnd);
    // Just past the end mark. This may be the end of the file; tracks() then finds nothing and
    // build() refuses the image.
    pos = text.size() + 1;
    return {};
  }

  // Claims the next `n` bytes and gives their offset in `at`, or leaves both positions alone when
  // fewer remain. As `pos` stays within the file, the subtraction cannot wrap, whereas `pos + n`
  // would need care.
  bool take(size_t n, size_t& at) {
    if (bytes.size() - pos < n) return false;
    at = pos;
    pos += n;
    return true;
  }

  std::string tracks() {
    while (pos < bytes.size()) {
      const size_t start = pos;
      size_t at;
      auto where = [&] { return " at byte " + std::to_string(start); };
      if (!take(5, at)) return "the image is cut short in the track" + where();
      const uint8_t mode = bytes[at], cylinder = bytes[at + 1], head = bytes[at + 2],
                    count = bytes[at + 3], size = bytes[at + 4];
      if (mode > LastMode || (head & HeadBits) > 1) return "a damaged track header" + where();
      // Tested before the range check below, which would otherwise report this value as a damaged
      // header.
      if (size == 0xFF)
        return "a track of sectors of different sizes" + where() + " (not a DOS disk)";
      if (size > LastSizeCode) return "a damaged track header" + where();
      Track t{cylinder, static_cast<uint8_t>(head & HeadBits), size_t{128} << size, {}};
      size_t numbers;
      if (!take(count, numbers)) return "the image is cut short in the track" + where();
      // The maps are stepped over, not used: sectors are placed by the track header's cylinder and
      // head. Nine sectors with both maps skip 18 bytes.
      const size_t maps = ((head & CylinderMap) ? count : 0) + ((head & HeadMap) ? count : 0);
      if (!take(maps, at)) return "the image is cut short in the track" + where();
      for (size_t k = 0; k < count; ++k) {
        if (!take(1, at)) return "the image is cut short in the track" + where();
        const uint8_t type = bytes[at];
        if (type > LastRecordType)
          return "a damaged sector record (type " + std::to_string(type) + ")" + " at byte " +
                 std::to_string(at);
        size_t data = 0;
        // Odd types carry a full sector, even ones a single fill byte, and type 0 nothing.
        const size_t length = type == Unavailable ? 0 : type % 2 ? t.sectorSize : 1;
        if (!take(length, data)) return "the image is cut short in the track" + where();
        t.sectors.push_back({bytes[numbers + k], type, data});
      }
      if (!t.sectors.empty()) found.push_back(std::move(t));
    }
    return {};
  }

  // The flat image: every track's sectors in the places their cylinder,
  // head and number give them.
  std::string build(std::string& flat) {
    if (found.empty()) return "an ImageDisk image without sectors";
    const size_t sectorSize = found[0].sectorSize;
    unsigned cylinders = 0, heads = 0, first = 255, last = 0;
    for (const Track& t : found) {
      if (t.sectorSize != sectorSize) return "tracks of different sector sizes (not a DOS disk)";
      cylinders = std::max(cylinders, unsigned{t.cylinder} + 1);
      heads = std::max(heads, unsigned{t.head} + 1);
      for (const Sector& s : t.sectors) {
        first = std::min(first, unsigned{s.number});
        last = std::max(last, unsigned{s.number});
      }
    }
    // The span of the numbers, not the count of sectors: 1 to 9 gives 9 places, and a number
    // absent from a track leaves its place empty.
    const uint64_t perTrack = last - first + 1;
    const uint64_t slots = uint64_t{cylinders} * heads * perTrack;
    if (slots * sectorSize > MostBytes)
      return "the sectors of the image would make more than 64 MiB";
    flat.assign(static_cast<size_t>(slots * sectorSize), '\0');
    std::vector<bool> filled(static_cast<size_t>(slots), false);
    for (const Track& t : found)
      for (const Sector& s : t.sectors) {
        // With two heads and sectors 1 to 9, cylinder 1, head 0, sector 1 goes to (1 * 2 + 0) * 9
        // + 0 = 18, the order a raw image has.
        const uint64_t slot =
            (uint64_t{t.cylinder} * heads + t.head) * perTrack + (s.number - first);
        // The first copy with data wins. An unavailable one does not claim the place, so a later
        // copy can still fill it.
        if (s.type == Unavailable || filled[slot]) continue;
        filled[slot] = true;
        char* to = flat.data() + slot * sectorSize;
        if (s.type % 2)
          std::memcpy(to, bytes.data() + s.data, sectorSize);
        else
          std::memset(to, bytes[s.data], sectorSize);
        // Counted here, after the skip above, so an ignored duplicate adds nothing.
        if (s.type >= 5) ++faulty;
      }
    // Counts empty places, so a track absent from the file adds its full number of sectors.
    missing = static_cast<uint64_t>(std::count(filled.begin(), filled.end(), false));
    return {};
  }

  ImageBytes& image;
  DiskContents& out;
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  // A view into `bytes`, valid only while that vector is not resized.
  std::string_view comment;
  std::vector<Track> found;
  uint64_t missing = 0, faulty = 0;
};

}  // namespace

// Looks at the signature alone; the rest of the header is checked when the image is read.
bool isimdimage(ImageBytes& image) {
  char head[4];
  return image.size() >= 4 && image.readat(0, head, 4) && std::memcmp(head, "IMD ", 4) == 0;
}

std::string readimd(ImageBytes& image, DiskContents& out) { return ImdReader(image, out).read(); }

}  // namespace dlr
