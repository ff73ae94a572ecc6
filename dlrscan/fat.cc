/*
 * Reads a FAT12 or FAT16 disk image into a DiskContents: label, sizes, files, subdirectories and
 * the members of archives among the files. FatReader first finds the file system, then works out
 * and checks its layout, then loads the FAT, and only after that walks the directories, since each
 * step uses fields the one before has set. Every cluster chain followed is claimed in one shared
 * owner table, which is how loops and clusters used twice are found. Errors travel as texts, an
 * empty one meaning success, and the first one ends the reading.
 */
#include "dlrscan/fat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/catalogue/textline.h"
#include "dlrscan/arc.h"

namespace dlr {

namespace {

constexpr size_t SectorSize = 512;
constexpr size_t EntrySize = 32;
// The number of data clusters alone decides the FAT's width: fewer than 4085 is FAT12, fewer than
// 65525 is FAT16.
constexpr uint32_t Fat12Limit = 4085, Fat16Limit = 65525;
constexpr uint8_t AttrVolume = 0x08, AttrDirectory = 0x10, AttrLongName = 0x0F, AttrMask = 0x3F;
// A name that really begins with 0xE5 is stored with 0x05 there, because 0xE5 marks a deleted
// entry.
constexpr uint8_t EndMark = 0x00, Deleted = 0xE5, KanjiE5 = 0x05;
constexpr size_t PartitionTable = 446, PartitionEntry = 16, Partitions = 4;

// The DOS 1 table below fills these fields by position, so their order must not change.
struct Geometry {
  uint32_t bytesPerSector = 0, sectorsPerCluster = 0, reserved = 0, fats = 0, rootEntries = 0, sectors = 0,
           sectorsPerFat = 0;
};

enum class BootKind { Fat, Fat32, None };

bool poweroftwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Judges a sector by its jump byte and parameter block, filling g on the way. The fields are
// written before they are checked, so g means something only when the answer is Fat. Refusing zero
// here also keeps layout from dividing by zero.
BootKind parseboot(const uint8_t* s, Geometry& g) {
  if (s[0] != 0xEB && s[0] != 0xE9) return BootKind::None;
  g.bytesPerSector = decodeword(s + 11);
  g.sectorsPerCluster = s[13];
  g.reserved = decodeword(s + 14);
  g.fats = s[16];
  g.rootEntries = decodeword(s + 17);
  // The 16-bit sector count is zero when the number needs the 32-bit field.
  g.sectors = decodeword(s + 19) ? decodeword(s + 19) : decodelong(s + 32);
  g.sectorsPerFat = decodeword(s + 22);
  if (g.bytesPerSector < 512 || g.bytesPerSector > 4096 || !poweroftwo(g.bytesPerSector) ||
      !poweroftwo(g.sectorsPerCluster) || g.reserved == 0 || g.fats == 0 || g.sectors == 0)
    return BootKind::None;
  // FAT32 has no fixed root directory and leaves the 16-bit FAT size zero, with its own size in
  // the long at 36.
  if (g.rootEntries == 0 && g.sectorsPerFat == 0 && decodelong(s + 36) != 0) return BootKind::Fat32;
  if (g.rootEntries == 0 || g.sectorsPerFat == 0) return BootKind::None;
  return BootKind::Fat;
}

// The disks of DOS 1, which have no parameter block: size, media byte and
// geometry.
struct Dos1Disk {
  uint64_t size;
  uint8_t media;
  Geometry g;
};
// The sectors times 512 give the image size, as in 320 * 512 = 163840, so the extent layout
// computes fits the image exactly.
constexpr Dos1Disk Dos1Disks[] = {
    {163840, 0xFE, {512, 1, 1, 2, 64, 320, 1}},
    {184320, 0xFC, {512, 1, 1, 2, 64, 360, 2}},
    {327680, 0xFF, {512, 2, 1, 2, 112, 640, 1}},
    {368640, 0xFD, {512, 2, 1, 2, 112, 720, 2}},
};

std::string trimmed(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A file's bytes through its cluster chain, for the archive reader.
class ChainBytes : public ImageBytes {
 public:
  // Image and offsets are held by reference and must outlive this object.
  ChainBytes(ImageBytes& image, const std::vector<uint64_t>& offsets, uint32_t clusterBytes, uint64_t size)
      : image(image), offsets(offsets), clusterBytes(clusterBytes), bytes(size) {}
  uint64_t size() const override { return bytes; }
  bool readat(uint64_t offset, void* buf, size_t n) override {
    auto* p = static_cast<uint8_t*>(buf);
    // Compared by subtraction, so that a huge n cannot wrap the sum round.
    if (offset > bytes || n > bytes - offset) return false;
    while (n > 0) {
      uint64_t k = offset / clusterBytes, within = offset % clusterBytes;
      if (k >= offsets.size()) return false;
      // A read is split where clusters end: with clusters of 1024 bytes, 100 bytes at offset 1000
      // come as 24 from the first and 76 from the second.
      size_t take = static_cast<size_t>(std::min<uint64_t>(n, clusterBytes - within));
      if (!image.readat(offsets[k] + within, p, take)) return false;
      p += take;
      offset += take;
      n -= take;
    }
    return true;
  }
  std::string error() const override { return image.error(); }

 private:
  ImageBytes& image;
  const std::vector<uint64_t>& offsets;
  uint32_t clusterBytes;
  uint64_t bytes;
};

// A subdirectory met in a directory, walked once the directory is done.
struct Pending {
  std::string name;
  uint32_t cluster;
};

class FatReader {
 public:
  FatReader(ImageBytes& image, DiskContents& out) : image(image), out(out) {}

  std::string read() {
    if (std::string e = locate(); !e.empty()) return e;
    if (std::string e = layout(); !e.empty()) return e;
    if (std::string e = readfat(); !e.empty()) return e;
    std::vector<uint8_t> root(static_cast<size_t>(g.rootEntries) * EntrySize);
    if (!image.readat(rootAt, root.data(), root.size())) return readerror();
    std::vector<Pending> pending;
    bool ended = false;
    if (std::string e = entries(root.data(), g.rootEntries, "", 0, pending, ended); !e.empty()) return e;
    // A volume entry in the root goes before the label in the boot sector.
    if (out.label.empty()) out.label = bootLabel;
    out.bootable = bootSignature && firstFiles.size() == 2 && issystempair(firstFiles[0], firstFiles[1]);
    return subdirectories("", pending);
  }

  /// A FAT file system (FAT32 too) is where locate looks for one.
  bool recognised() {
    // Only the boot sector is looked at, so an image that is cut short is still recognised here
    // and gets its precise error from read().
    const std::string e = locate();
    return e.empty() || e == Fat32;
  }

 private:
  std::string readerror() const { return "read error: " + image.error(); }

  // Finds the boot sector: at the start, or at a partition the table there
  // holds; a DOS 1 disk by its size and media byte.
  std::string locate() {
    uint8_t s[SectorSize];
    if (image.size() < SectorSize) return "not a FAT12 or FAT16 disk image (too short)";
    if (!image.readat(0, s, SectorSize)) return readerror();
    BootKind kind = parseboot(s, g);
    if (kind == BootKind::Fat) return takeboot(s, 0, UINT64_MAX);
    if (kind == BootKind::Fat32) return Fat32;
    // Only remembered, since a later partition may still be FAT12 or FAT16; the FAT32 refusal
    // comes when none is.
    bool fat32 = false;
    if (s[510] == 0x55 && s[511] == 0xAA) {
      for (size_t i = 0; i < Partitions; ++i) {
        const uint8_t* e = s + PartitionTable + i * PartitionEntry;
        // Widened before multiplying, as a partition may start or reach past 4 GB.
        uint64_t first = uint64_t{decodelong(e + 8)} * SectorSize, length = uint64_t{decodelong(e + 12)} * SectorSize;
        // The start is compared with the image size first, so that the subtraction after it cannot
        // wrap.
        if (e[4] == 0 || first == 0 || length == 0 || first >= image.size() || image.size() - first < SectorSize)
          continue;
        uint8_t p[SectorSize];
        if (!image.readat(first, p, SectorSize)) return readerror();
        Geometry pg;
        BootKind k = parseboot(p, pg);
        if (k == BootKind::Fat32) fat32 = true;
        if (k != BootKind::Fat) continue;
        g = pg;
        return takeboot(p, first, length);
      }
    }
    uint8_t fat[3];
    // The FAT of these disks begins in the second sector, with the media byte and two bytes of
    // 0xFF.
    if (image.readat(SectorSize, fat, 3) && fat[1] == 0xFF && fat[2] == 0xFF)
      for (const Dos1Disk& d : Dos1Disks)
        if (image.size() == d.size && fat[0] == d.media) {
          g = d.g;
          base = 0;
          limit = d.size;
          return {};
        }
    if (fat32) return Fat32;
    return "not a FAT12 or FAT16 disk image";
  }

  std::string takeboot(const uint8_t* s, uint64_t at, uint64_t room) {
    base = at;
    limit = room;
    // 0x29 says that the extended fields, the label among them, are present; "NO NAME" is the
    // filler for a disk without one.
    if (s[38] == 0x29) {
      std::string label = trimmed(s + 43, 11);
      if (label != "NO NAME") bootLabel = label;
    }
    bootSignature = s[510] == 0x55 && s[511] == 0xAA;
    return {};
  }

  // Derives cluster count, FAT width and offsets from the geometry. A 1.44 MB floppy (2880
  // sectors, 1 reserved, 2 FATs of 9, 224 root entries) has 14 root sectors, its data from sector
  // 33 and 2847 clusters, hence FAT12.
  std::string layout() {
    const uint64_t bps = g.bytesPerSector;
    const uint64_t rootSectors = (uint64_t{g.rootEntries} * EntrySize + bps - 1) / bps;
    const uint64_t firstData = g.reserved + uint64_t{g.fats} * g.sectorsPerFat + rootSectors;
    if (firstData >= g.sectors) return "damaged boot sector (no room for data clusters)";
    const uint64_t count = (g.sectors - firstData) / g.sectorsPerCluster;
    if (count == 0) return "damaged boot sector (no room for data clusters)";
    if (count >= Fat16Limit) return Fat32;
    clusters = static_cast<uint32_t>(count);
    fat16 = clusters >= Fat12Limit;
    clusterBytes = g.bytesPerSector * g.sectorsPerCluster;
    // Two entries more than clusters, as numbering starts at 2. FAT12 packs two entries in three
    // bytes, rounded up: 313 clusters need 315 entries, 473 bytes.
    const uint64_t needed = fat16 ? (uint64_t{clusters} + 2) * 2 : ((uint64_t{clusters} + 2) * 3 + 1) / 2;
    if (uint64_t{g.sectorsPerFat} * bps < needed) return "damaged boot sector (the FAT is too small for the disk)";
    fatBytes = static_cast<size_t>(needed);
    const uint64_t extent = uint64_t{g.sectors} * bps;
    if (extent > limit) return "damaged partition table (the file system is larger than its partition)";
    if (image.size() - base < extent)
      return "the image is cut short: " + std::to_string(image.size() - base) + " of the " + std::to_string(extent) +
             " bytes of its file system are there";
    fatAt = base + uint64_t{g.reserved} * bps;
    rootAt = fatAt + uint64_t{g.fats} * g.sectorsPerFat * bps;
    dataAt = base + firstData * bps;
    out.totalBytes = uint64_t{clusters} * clusterBytes;
    return {};
  }

  std::string readfat() {
    fat.resize(fatBytes);
    // Just the first FAT copy is read, and of it only the bytes that hold entries.
    if (!image.readat(fatAt, fat.data(), fat.size())) return readerror();
    uint64_t free = 0;
    for (uint32_t c = 2; c < clusters + 2; ++c)
      if (entry(c) == 0) ++free;
    out.freeBytes = free * clusterBytes;
    owner.assign(size_t{clusters} + 2, 0);
    return {};
  }

  // A FAT12 entry starts at byte c * 1.5: entry 2 is the low 12 bits of the word at 3, entry 3 the
  // high 12 bits of the word at 4.
  uint32_t entry(uint32_t c) const {
    if (fat16) return decodeword(&fat[size_t{c} * 2]);
    uint32_t w = decodeword(&fat[c + c / 2]);
    return c & 1 ? w >> 4 : w & 0xFFF;
  }
  uint32_t endofchain() const { return fat16 ? 0xFFF8 : 0xFF8; }
  uint32_t badcluster() const { return fat16 ? 0xFFF7 : 0xFF7; }
  uint64_t clusteroffset(uint32_t c) const { return dataAt + uint64_t{c - 2} * clusterBytes; }

  // Claims the clusters of the chain from start for `path`; their offsets
  // in order.
  std::string chain(uint32_t start, const std::string& path, std::vector<uint64_t>& offsets) {
    // Each call gets an id of its own, so meeting that id again means a loop, and any other id a
    // cluster already claimed by another chain.
    names.push_back(path);
    const uint32_t id = static_cast<uint32_t>(names.size());
    offsets.clear();
    for (uint32_t c = start;;) {
      // Must come before owner and the FAT are indexed; a next value of 1 also ends here.
      if (c < 2 || c >= clusters + 2)
        return "the FAT chain of " + path + " points outside the disk (cluster " + std::to_string(c) + ")";
      if (owner[c] == id) return "the FAT chain of " + path + " loops";
      if (owner[c] != 0) {
        // A chain that runs into a directory still being walked would lead the walk back into
        // itself, so it gets its own message.
        if (std::find(ancestors.begin(), ancestors.end(), owner[c]) != ancestors.end())
          return "the directory " + path + " contains itself";
        return path + " and " + names[owner[c] - 1] + " share clusters";
      }
      owner[c] = id;
      offsets.push_back(clusteroffset(c));
      const uint32_t next = entry(c);
      if (next >= endofchain()) return {};
      if (next == badcluster()) return "the FAT chain of " + path + " runs into a bad cluster";
      if (next == 0) return "the FAT chain of " + path + " runs into a free cluster";
      c = next;
    }
  }

  // The entries of one directory: files added, subdirectories kept for
  // later. `ended` once the end mark is met.
  std::string entries(const uint8_t* p, size_t count, const std::string& path, uint32_t number,
                      std::vector<Pending>& pending, bool& ended) {
    const bool root = path.empty();
    for (size_t i = 0; i < count && !ended; ++i, p += EntrySize) {
      if (p[0] == EndMark) {
        ended = true;
        break;
      }
      if (p[0] == Deleted) continue;
      const uint8_t attr = p[11];
      // Long name entries have the volume bit set too, so they must be passed over before the
      // label test.
      if ((attr & AttrMask) == AttrLongName) continue;
      if (attr & AttrVolume) {
        if (root && out.label.empty()) out.label = trimmed(p, 11);
        continue;
      }
      uint8_t raw[11];
      std::memcpy(raw, p, 11);
      // Done on a copy and after the deleted test, which would otherwise drop the file.
      if (raw[0] == KanjiE5) raw[0] = Deleted;
      std::string name = trimmed(raw, 8), ext = trimmed(raw + 8, 3);
      // These point to the directory itself and its parent; walking them would be reported as a
      // directory that contains itself.
      if (name == "." || name == "..") continue;
      const uint32_t start = decodeword(p + 26);
      if (attr & AttrDirectory) {
        pending.push_back({ext.empty() ? name : name + "." + ext, start});
        continue;
      }
      if (root && firstFiles.size() < 2) firstFiles.push_back(name + "." + ext);
      if (std::string e = file(name, ext, p, path, number); !e.empty()) return e;
    }
    return {};
  }

  std::string file(const std::string& name, const std::string& ext, const uint8_t* p, const std::string& path,
                   uint32_t number) {
    const uint32_t start = decodeword(p + 26), size = decodelong(p + 28);
    const std::string whole = path + "\\" + (ext.empty() ? name : name + "." + ext);
    const uint32_t n = out.addfile(name, ext, decodeword(p + 24), decodeword(p + 22), size, number);
    if (std::string e = toomany(out); !e.empty()) return e;
    if (start == 0) return {};
    std::vector<uint64_t> offsets;
    if (std::string e = chain(start, whole, offsets); !e.empty()) return e;
    // A chain may be shorter than the recorded size: 3000 bytes with two clusters of 1024 give the
    // archive reader 2048. The listed size stays 3000.
    const uint64_t held = std::min<uint64_t>(size, uint64_t{clusterBytes} * offsets.size());
    ChainBytes bytes(image, offsets, clusterBytes, held);
    return addmembers(out, bytes, whole, ext, n);
  }

  std::string subdirectories(const std::string& path, const std::vector<Pending>& pending) {
    for (const Pending& d : pending) {
      const std::string sub = subdirpath(path, d.name);
      if (sub.size() > MaxPathLength) return "the path " + sub + " is longer than 254 characters";
      // Cluster 0 stands for the root, which has no chain to follow.
      if (d.cluster == 0) return "the directory " + sub + " contains itself";
      std::vector<uint64_t> offsets;
      if (std::string e = chain(d.cluster, sub, offsets); !e.empty()) return e;
      const uint32_t number = out.addsubdir(sub);
      if (std::string e = toomany(out); !e.empty()) return e;
      // The last name is this directory's own only until its files claim chains, so the id is
      // taken before the entries are read.
      ancestors.push_back(static_cast<uint32_t>(names.size()));
      std::vector<Pending> inner;
      {
        // Released before the folders inside are walked, so that the
        // memory held stays one cluster however deep the tree.
        std::vector<uint8_t> cluster(clusterBytes);
        // Kept across the clusters, so that an end mark in one stops the reading of those after
        // it.
        bool ended = false;
        for (size_t k = 0; k < offsets.size() && !ended; ++k) {
          if (!image.readat(offsets[k], cluster.data(), cluster.size())) return readerror();
          if (std::string e = entries(cluster.data(), clusterBytes / EntrySize, sub, number, inner, ended); !e.empty())
            return e;
        }
      }
      if (std::string e = subdirectories(sub, inner); !e.empty()) return e;
      ancestors.pop_back();
    }
    return {};
  }

  // Serves as message and as signal: recognised() compares against this very text.
  static inline const std::string Fat32 = "a FAT32 file system (only FAT12 and FAT16 are read)";

  ImageBytes& image;
  DiskContents& out;
  Geometry g;
  // Where the file system starts in the image, and the most bytes it may take up from there.
  uint64_t base = 0, limit = 0;
  uint32_t clusters = 0, clusterBytes = 0;
  bool fat16 = false;
  size_t fatBytes = 0;
  uint64_t fatAt = 0, rootAt = 0, dataAt = 0;
  std::vector<uint8_t> fat;
  // The chain each cluster belongs to (1-based into names), 0 for none.
  std::vector<uint32_t> owner;
  std::vector<std::string> names;
  // The chains of the directories being walked, outermost first.
  std::vector<uint32_t> ancestors;
  std::string bootLabel;
  bool bootSignature = false;
  // The names of the root's first two files.
  std::vector<std::string> firstFiles;
};

}  // namespace

std::string readfatimage(ImageBytes& image, DiskContents& out) { return FatReader(image, out).read(); }

bool isfatimage(ImageBytes& image) {
  // Never filled, since recognised() goes no further than locate, which does not touch it.
  DiskContents none(0, 0);
  return FatReader(image, none).recognised();
}

}  // namespace dlr
