/*
 * Reads an ISO 9660 image into a file tree, which the folder reader then catalogues like any
 * folder. The primary descriptor gives the label, the block size and the root directory; from
 * there directories are taken from a list that grows as subfolders are met, so parents come before
 * their children. Files are entered with size, date and, when they lie in one piece, the range of
 * the image that holds their bytes; the walk itself reads directories only. Each directory's
 * extent is remembered, which ends loops and finds folders that share sectors.
 */
#include "common/disks/iso.h"

#include <cstring>
#include <map>
#include <vector>

#include "common/disks/folder.h"
#include "common/disks/shortnames.h"
#include "common/disks/tree.h"
#include "common/util/coding.h"

namespace dlr {

namespace {

// The unit of descriptors and of directory records. Extents count in logical blocks instead, whose
// size the descriptor gives.
constexpr uint64_t SectorSize = 2048;
constexpr uint64_t FirstDescriptor = 16;
// Descriptors looked at for the primary one; real images hold a handful.
constexpr uint64_t MostDescriptors = 64;
constexpr uint8_t Primary = 1, Terminator = 255;
// Bytes of a directory record before its name; the last of them, at 32, is the name's length.
constexpr size_t RecordHeader = 33;
constexpr uint8_t FlagDirectory = 0x02, FlagAssociated = 0x04, FlagMoreExtents = 0x80;

// Dividing the image size keeps the test free of overflow and demands that the full sector is
// there.
bool descriptorat(ImageBytes& image, uint64_t sector, uint8_t* d) {
  return image.size() / SectorSize > sector && image.readat(sector * SectorSize, d, SectorSize) &&
         std::memcmp(d + 1, "CD001", 5) == 0 && d[6] == 1;
}

// The times stay as recorded: the seventh byte, the offset from GMT, is not applied. A first byte
// of 88 means 1988.
DateTime recorded(const uint8_t* p) {
  DateTime t;
  t.year = 1900 + p[0];
  t.month = p[1];
  t.day = p[2];
  t.hour = p[3];
  t.minute = p[4];
  t.second = p[5];
  // Dates that are no dates (all zero when unrecorded) go to the start of
  // the range dates can be catalogued in.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59)
    t = DateTime{1980, 1, 1, 0, 0, 0, 0, 2};
  return t;
}

// A recorded name as a name in the tree: without its version (";1") and
// the dot of a name without an extension; '/' and NUL, which no name may
// hold, as "_".
std::string treename(const uint8_t* p, size_t n, bool directory) {
  std::string name(reinterpret_cast<const char*>(p), n);
  // "README.;1" loses its version here and its dot below, leaving "README". Directories have no
  // version, so a semicolon in their name stays.
  if (!directory)
    if (size_t semi = name.rfind(';'); semi != std::string::npos) name.erase(semi);
  if (!name.empty() && name.back() == '.') name.pop_back();
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  return name.empty() ? "_" : name;
}

std::string joined(const std::string& where, const std::string& name) {
  return where.empty() ? name : where + "/" + name;
}

struct Directory {
  // The extent counts logical blocks, the length bytes.
  uint64_t extent, length;
  uint32_t node;
  std::string where;  // "GAMES/ARCADE", "" for the root
  size_t parent;      // index of the directory holding it; itself for the root
};

class IsoReader {
 public:
  IsoReader(ImageBytes& image, DiskContents& out) : image(image), out(out) {}

  std::string read() {
    uint8_t d[SectorSize];
    bool found = false;
    // Ends also at the first sector that is no descriptor, not only at a terminator or the limit.
    for (uint64_t s = FirstDescriptor;
         s < FirstDescriptor + MostDescriptors && descriptorat(image, s, d); ++s) {
      if (d[0] == Primary) {
        found = true;
        break;
      }
      if (d[0] == Terminator) break;
    }
    if (!found) return "not an ISO 9660 image (no primary volume descriptor)";
    // ISO 9660 stores its numbers in both byte orders; the little-endian half comes first and is
    // the one read here.
    blockSize = decodeword(d + 128);
    if (blockSize != 512 && blockSize != 1024 && blockSize != 2048)
      return "damaged volume descriptor (logical blocks of " + std::to_string(blockSize) +
             " bytes)";
    std::string volume(reinterpret_cast<const char*>(d + 40), 32);
    while (!volume.empty() && (volume.back() == ' ' || volume.back() == '\0')) volume.pop_back();
    out.label = volumenamefor(volume);
    const uint8_t* root = d + 156;
    // The header of 33 bytes and a name of one byte are the least a record can have.
    if (root[0] < 34) return "damaged volume descriptor (the root's directory record)";
    const uint64_t volumeBytes = uint64_t{decodelong(d + 80)} * blockSize;
    // Only a shorter image is refused; bytes after the volume do no harm.
    if (image.size() < volumeBytes)
      return "the image is cut short: " + std::to_string(image.size()) + " of the " +
             std::to_string(volumeBytes) + " bytes of its volume are there";
    tree.mount({volumeBytes, 0});

    // The second byte of a record is the length of an extended attribute record, in blocks, which
    // comes before the data.
    dirs.push_back(
        {uint64_t{decodelong(root + 2)} + root[1], decodelong(root + 10), FileTree::Root, "", 0});
    // Entered before the walk, so that a folder pointing back at the root is recognised.
    seen[dirs[0].extent] = 0;
    // walk() appends to `dirs`, so the size is read anew each round and an index is used, not an
    // iterator.
    for (size_t k = 0; k < dirs.size(); ++k)
      if (std::string e = walk(k); !e.empty()) return e;
    if (std::string e = readfolder(tree, "/", out); !e.empty()) return e;
    out.bootable = false;
    return {};
  }

 private:
  std::string shown(const std::string& where) const { return where.empty() ? "the root" : where; }

  std::string walk(size_t k) {
    // A copy, because adding subfolders to `dirs` can move its elements and would leave a
    // reference dangling.
    const Directory dir = dirs[k];
    const uint64_t at = dir.extent * blockSize;
    if (at > image.size() || dir.length > image.size() - at)
      return "the directory " + shown(dir.where) + " lies past the end of the image";
    uint8_t sector[SectorSize];
    std::string lastName;
    uint32_t lastNode = 0;
    bool continued = false;
    // Records do not cross sector boundaries: a zero length byte ends the ones in this sector, and
    // reading goes on with the next.
    for (uint64_t from = 0; from < dir.length; from += SectorSize) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(SectorSize, dir.length - from));
      if (!image.readat(at + from, sector, n)) return "read error: " + image.error();
      for (size_t pos = 0; pos < n && sector[pos] != 0;) {
        const uint8_t* r = sector + pos;
        const size_t length = r[0];
        // The order matters: only when the record is known to lie inside the sector may its name
        // length be read at 32.
        if (length < RecordHeader + 1 || length > n - pos || RecordHeader + r[32] > length)
          return "damaged directory record in " + shown(dir.where) + " at byte " +
                 std::to_string(from + pos);
        // Moves on before the skips below, which would otherwise meet the same record again.
        pos += length;
        const size_t nameLength = r[32];
        if (nameLength == 1 && (r[33] == 0 || r[33] == 1))
          continue;  // the folder itself, its parent
        const uint8_t flags = r[25];
        if (flags & FlagAssociated) continue;
        const bool directory = flags & FlagDirectory;
        const std::string name = treename(r + RecordHeader, nameLength, directory);
        const uint64_t extent = uint64_t{decodelong(r + 2)} + r[1];
        const uint64_t size = decodelong(r + 10);
        if (directory) {
          const std::string where = joined(dir.where, name);
          if (auto it = seen.find(extent); it != seen.end()) {
            // Climbs from the current directory to the root. If the owner of the extent is on that
            // path, the tree loops; if not, two separate folders share sectors. The owner is
            // compared before the root ends the climb, so the root itself is found too.
            for (size_t up = k;; up = dirs[up].parent) {
              if (up == it->second) return "the directory " + where + " contains itself";
              if (up == 0) break;
            }
            return "the directories " + where + " and " + shown(dirs[it->second].where) +
                   " share their sectors";
          }
          // The index the new directory is about to get; it must be taken before the push.
          seen[extent] = dirs.size();
          dirs.push_back({extent, size, tree.folder(dir.node, name), where, k});
          tree.setmodified(dirs.back().node, recorded(r + 18));
          continued = false;
          continue;
        }
        // The further extents of a file larger than one extent add to its
        // size; its bytes are then not in one range.
        if (continued && name == lastName) {
          const MediaEntry before = tree.entry(lastNode);
          lastNode = tree.file(dir.node, name, before.size + size, before.modified);
        } else {
          lastNode = tree.file(dir.node, name, size, recorded(r + 18));
          tree.setrange(lastNode, image, extent * blockSize);
          lastName = name;
        }
        // Set on each extent but the last, so the next file starts afresh.
        continued = flags & FlagMoreExtents;
      }
    }
    return {};
  }

  ImageBytes& image;
  DiskContents& out;
  FileTree tree;
  uint64_t blockSize = SectorSize;
  std::vector<Directory> dirs;
  std::map<uint64_t, size_t> seen;  // directory extents met, and whose
};

}  // namespace

// Accepts a descriptor of whatever type in the first place; read() then searches for the primary
// one.
bool isisoimage(ImageBytes& image) {
  uint8_t d[SectorSize];
  return descriptorat(image, FirstDescriptor, d);
}

std::string readiso(ImageBytes& image, DiskContents& out) { return IsoReader(image, out).read(); }

}  // namespace dlr
