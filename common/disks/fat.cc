#include "common/disks/fat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/disks/arc.h"
#include "common/disks/fatlayout.h"
#include "common/disks/partitions.h"
#include "common/util/coding.h"

namespace dlr {

namespace {

// The size of the first sector, where the boot sector or the partition
// table is, whatever sector size the boot sector then gives.
constexpr size_t SectorSize = 512;

struct Geometry {
  uint32_t bytesPerSector = 0, sectorsPerCluster = 0, reserved = 0, fats = 0, rootEntries = 0,
           sectors = 0, sectorsPerFat = 0;
};

enum class BootKind { Fat, Fat32, None };

bool poweroftwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

BootKind parseboot(const uint8_t* s, Geometry& g) {
  using namespace fatboot;
  if (s[Jump] != ShortJump && s[Jump] != NearJump) return BootKind::None;
  g.bytesPerSector = decodeword(s + BytesPerSector);
  g.sectorsPerCluster = s[SectorsPerCluster];
  g.reserved = decodeword(s + Reserved);
  g.fats = s[Fats];
  g.rootEntries = decodeword(s + RootEntries);
  g.sectors = decodeword(s + Sectors) ? decodeword(s + Sectors) : decodelong(s + LargeSectors);
  g.sectorsPerFat = decodeword(s + SectorsPerFat);
  if (g.bytesPerSector < 512 || g.bytesPerSector > 4096 || !poweroftwo(g.bytesPerSector) ||
      !poweroftwo(g.sectorsPerCluster) || g.reserved == 0 || g.fats == 0 || g.sectors == 0)
    return BootKind::None;
  if (g.rootEntries == 0 && g.sectorsPerFat == 0 && decodelong(s + Fat32SectorsPerFat) != 0)
    return BootKind::Fat32;
  if (g.rootEntries == 0 || g.sectorsPerFat == 0) return BootKind::None;
  return BootKind::Fat;
}

// The geometry of a floppy format, as its parameter block would give it.
Geometry geometryof(const FloppyFormat& f) {
  return {FloppySectorSize, f.sectorsPerCluster, FloppyReserved, FloppyFats,
          f.rootEntries,    f.sectors,           f.sectorsPerFat};
}

std::string trimmed(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A volume label's 11 bytes: the blanks and NULs that pad it dropped; none
// when it is only padding and 0xFF bytes (what formatters leave when there
// is no label, and DOS shows none for).
std::string labelof(const uint8_t* p) {
  std::string s(reinterpret_cast<const char*>(p), fatboot::LabelLength);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  for (char c : s)
    if (c != ' ' && c != '\0' && c != '\xFF') return s;
  return {};
}

// A file's bytes through its cluster chain, for the archive reader.
class ChainBytes : public ImageBytes {
 public:
  ChainBytes(ImageBytes& image, const std::vector<uint64_t>& offsets, uint32_t clusterBytes,
             uint64_t size)
      : image(image), offsets(offsets), clusterBytes(clusterBytes), bytes(size) {}
  uint64_t size() const override { return bytes; }
  bool readat(uint64_t offset, void* buf, size_t n) override {
    auto* p = static_cast<uint8_t*>(buf);
    if (offset > bytes || n > bytes - offset) return false;
    while (n > 0) {
      uint64_t k = offset / clusterBytes, within = offset % clusterBytes;
      if (k >= offsets.size()) return false;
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
  FatReader(ImageBytes& image, DiskContents& out, unsigned partition)
      : image(image), out(out), partition(partition) {}

  std::string read() {
    if (std::string e = locate(); !e.empty()) return e;
    if (std::string e = layout(); !e.empty()) return e;
    if (std::string e = readfat(); !e.empty()) return e;
    std::vector<uint8_t> root(static_cast<size_t>(g.rootEntries) * fatentry::Size);
    if (!image.readat(rootAt, root.data(), root.size())) return readerror();
    std::vector<Pending> pending;
    bool ended = false;
    if (std::string e = entries(root.data(), g.rootEntries, "", 0, pending, ended); !e.empty())
      return e;
    if (out.label.empty()) out.label = bootLabel;
    out.bootable =
        bootSignature && firstFiles.size() == 2 && issystempair(firstFiles[0], firstFiles[1]);
    return subdirectories("", pending);
  }

  /// The image begins as a disk: a boot sector (FAT32 too), a partition
  /// table, or a DOS 1 disk's size and FAT.
  bool recognised() {
    uint8_t s[SectorSize];
    if (image.size() < SectorSize || !image.readat(0, s, SectorSize)) return false;
    return parseboot(s, g) != BootKind::None || ispartitiontable(s) || dos1disk() != nullptr;
  }

 private:
  std::string readerror() const { return "read error: " + image.error(); }

  // Finds the boot sector: at the start, or at a partition the table there
  // holds (the one asked for, else the first FAT12 or FAT16 one); a DOS 1
  // disk by its size and media byte.
  std::string locate() {
    uint8_t s[SectorSize];
    if (image.size() < SectorSize) return "not a FAT12 or FAT16 disk image (too short)";
    if (!image.readat(0, s, SectorSize)) return readerror();
    out.structure.update(s, SectorSize);
    BootKind kind = parseboot(s, g);
    const bool table = kind == BootKind::None && ispartitiontable(s);
    if (partition != 0 && !table)
      return "no partition table, so no partition " + std::to_string(partition) +
             " (--partition is for hard disk images)";
    if (kind == BootKind::Fat) return takeboot(s, 0, UINT64_MAX, 0);
    if (kind == BootKind::Fat32) return Fat32;
    std::vector<Partition> parts;
    if (table) {
      parts = readpartitions(image, s);
      if (partition != 0) return takepartition(parts);
      for (const Partition& p : parts) {
        if (isextendedtype(p.type)) continue;
        if (std::string e = readpartitionboot(p, kind); !e.empty()) return e;
        if (kind == BootKind::Fat) return takeboot(bootsector, p.first, p.length, p.number);
      }
    }
    if (const FloppyFormat* d = dos1disk()) {
      g = geometryof(*d);
      base = 0;
      limit = uint64_t{d->kb} * 1024;
      return {};
    }
    if (!parts.empty())
      return "not a FAT12 or FAT16 disk image: its partition table holds " + listof(parts);
    if (table) return "not a FAT12 or FAT16 disk image (its partition table is empty)";
    return "not a FAT12 or FAT16 disk image";
  }

  // The partition asked for with --partition.
  std::string takepartition(const std::vector<Partition>& parts) {
    const std::string n = "partition " + std::to_string(partition);
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const Partition& p) { return p.number == partition; });
    if (it == parts.end())
      return parts.empty() ? "no " + n + " (the partition table is empty)"
                           : "no " + n + "; the partition table holds " + listof(parts);
    if (isextendedtype(it->type))
      return n + " is an extended partition (" + describepartition(*it) +
             "), which holds logical drives numbered from 5";
    if (it->first >= image.size() || image.size() - it->first < SectorSize)
      return n + " begins past the end of the image";
    BootKind kind = BootKind::None;
    if (std::string e = readpartitionboot(*it, kind); !e.empty()) return e;
    if (kind == BootKind::Fat) return takeboot(bootsector, it->first, it->length, it->number);
    if (kind == BootKind::Fat32) return n + " holds " + Fat32;
    return n + " (" + describepartition(*it) + ") is not a FAT12 or FAT16 file system";
  }

  // Reads the first sector of a partition into bootsector and tells its
  // kind; None for one that begins past the end of the image.
  std::string readpartitionboot(const Partition& p, BootKind& kind) {
    kind = BootKind::None;
    if (p.first == 0 || p.length == 0 || p.first >= image.size() ||
        image.size() - p.first < SectorSize)
      return {};
    if (!image.readat(p.first, bootsector, SectorSize)) return readerror();
    kind = parseboot(bootsector, g);
    return {};
  }

  // The partitions for a message; those of an image whose end was cut off
  // may lie past it.
  std::string listof(const std::vector<Partition>& parts) const {
    std::string list;
    for (const Partition& p : parts)
      list += (list.empty() ? "" : ", ") + describepartition(p) +
              (p.first >= image.size() ? " past the end of the image" : "");
    return list;
  }

  // The DOS 1 disk the image is, known by the media byte that begins its
  // FAT; an image of one whose unused end was cut off is one too.
  const FloppyFormat* dos1disk() {
    uint8_t fat[3];
    if (!image.readat(SectorSize, fat, 3) || fat[1] != 0xFF || fat[2] != 0xFF) return nullptr;
    for (const FloppyFormat& d : FloppyFormats)
      if (d.dos1 && image.size() <= uint64_t{d.kb} * 1024 && fat[0] == d.media) return &d;
    return nullptr;
  }

  // The boot sector s at `at`, of partition `number` (0 for none).
  std::string takeboot(const uint8_t* s, uint64_t at, uint64_t room, unsigned number) {
    using namespace fatboot;
    base = at;
    limit = room;
    out.partition = number;
    if (number != 0) out.structure.update(s, SectorSize);
    if (s[Extended] == ExtendedMark) {
      std::string label = labelof(s + Label);
      if (label != "NO NAME") bootLabel = label;
    }
    bootSignature = s[Signature] == Signature0 && s[Signature + 1] == Signature1;
    return {};
  }

  std::string layout() {
    const uint64_t bps = g.bytesPerSector;
    const uint64_t rootSectors = (uint64_t{g.rootEntries} * fatentry::Size + bps - 1) / bps;
    const uint64_t firstData = g.reserved + uint64_t{g.fats} * g.sectorsPerFat + rootSectors;
    if (firstData >= g.sectors) return "damaged boot sector (no room for data clusters)";
    const uint64_t count = (g.sectors - firstData) / g.sectorsPerCluster;
    if (count == 0) return "damaged boot sector (no room for data clusters)";
    if (count >= fattable::Fat16Limit)
      return "damaged boot sector (its " + std::to_string(g.sectors) + " sectors would make " +
             std::to_string(count) + " clusters, more than FAT16 has)";
    clusters = static_cast<uint32_t>(count);
    fat16 = clusters >= fattable::Fat12Limit;
    clusterBytes = g.bytesPerSector * g.sectorsPerCluster;
    const uint64_t needed = fattable::fatbytes(pastlast(), fat16);
    if (uint64_t{g.sectorsPerFat} * bps < needed)
      return "damaged boot sector (a FAT of " + std::to_string(g.sectorsPerFat) +
             " sectors is too small for the " + std::to_string(clusters) + " clusters of its " +
             std::to_string(g.sectors) + " sectors)";
    fatBytes = static_cast<size_t>(needed);
    extent = uint64_t{g.sectors} * bps;
    if (extent > limit)
      return "damaged partition table (the file system is larger than its partition)";
    present = image.size() - base;
    if (present < firstData * bps) return cutshort() + ", not even its FATs and root directory";
    fatAt = base + uint64_t{g.reserved} * bps;
    rootAt = fatAt + uint64_t{g.fats} * g.sectorsPerFat * bps;
    dataAt = base + firstData * bps;
    out.totalBytes = uint64_t{clusters} * clusterBytes;
    return {};
  }

  std::string cutshort() const {
    return "the image is cut short: " + std::to_string(present) + " of the " +
           std::to_string(extent) + " bytes of its file system are there";
  }

  // The free clusters; and, of an image whose end is missing, whether the
  // clusters in use are all there.
  // The first FAT, the entries of its clusters: the one every chain is
  // read from, and so part of the disk's structure.
  std::string readfat() {
    fat.resize(fatBytes);
    if (!image.readat(fatAt, fat.data(), fat.size())) return readerror();
    out.structure.update(fat.data(), fat.size());
    uint64_t free = 0;
    uint32_t lastUsed = 0;
    for (uint32_t c = fattable::FirstCluster; c < pastlast(); ++c) {
      const uint32_t e = entry(c);
      if (e == fattable::Free)
        ++free;
      else if (e != badcluster())
        lastUsed = c;
    }
    out.freeBytes = free * clusterBytes;
    owner.assign(pastlast(), 0);
    if (present < extent) {
      const uint64_t used = dataAt - base + (lastUsed ? uint64_t{lastUsed - 1} * clusterBytes : 0);
      if (present < used)
        return cutshort() + ", and the clusters in use need the first " + std::to_string(used);
      out.notes.push_back("the image is shorter than its file system: " + std::to_string(present) +
                          " of its " + std::to_string(extent) +
                          " bytes are there, and no cluster in use is missing");
    }
    return {};
  }

  // The number after the disk's last cluster.
  uint32_t pastlast() const { return clusters + fattable::FirstCluster; }
  uint32_t entry(uint32_t c) const {
    return fat16 ? fattable::fat16entry(fat.data(), c) : fattable::fat12entry(fat.data(), c);
  }
  uint32_t endofchain() const { return fat16 ? fattable::Fat16EndMarks : fattable::Fat12EndMarks; }
  uint32_t badcluster() const { return fat16 ? fattable::Fat16Bad : fattable::Fat12Bad; }
  uint64_t clusteroffset(uint32_t c) const {
    return dataAt + uint64_t{c - fattable::FirstCluster} * clusterBytes;
  }

  // Claims the clusters of the chain from start for `path`; their offsets
  // in order.
  std::string chain(uint32_t start, const std::string& path, std::vector<uint64_t>& offsets) {
    names.push_back(path);
    const uint32_t id = static_cast<uint32_t>(names.size());
    offsets.clear();
    for (uint32_t c = start;;) {
      if (c < fattable::FirstCluster || c >= clusters + fattable::FirstCluster)
        return "the FAT chain of " + path + " points outside the disk (cluster " +
               std::to_string(c) + ")";
      if (owner[c] == id) return "the FAT chain of " + path + " loops";
      if (owner[c] != 0) {
        if (std::find(ancestors.begin(), ancestors.end(), owner[c]) != ancestors.end())
          return "the directory " + path + " contains itself";
        return path + " and " + names[owner[c] - 1] + " share clusters";
      }
      owner[c] = id;
      offsets.push_back(clusteroffset(c));
      const uint32_t next = entry(c);
      if (next >= endofchain()) return {};
      if (next == badcluster()) return "the FAT chain of " + path + " runs into a bad cluster";
      if (next == fattable::Free) return "the FAT chain of " + path + " runs into a free cluster";
      c = next;
    }
  }

  // The entries of one directory: files added, subdirectories kept for
  // later. `ended` once the end mark is met. The entries before the mark
  // are part of the disk's structure.
  std::string entries(const uint8_t* p, size_t count, const std::string& path, uint32_t number,
                      std::vector<Pending>& pending, bool& ended) {
    const bool root = path.empty();
    size_t used = 0;
    while (used < count && p[used * fatentry::Size] != fatentry::EndMark) ++used;
    out.structure.update(p, used * fatentry::Size);
    ended = used < count;
    using namespace fatentry;
    for (size_t i = 0; i < used; ++i, p += Size) {
      if (p[Name] == Deleted) continue;
      const uint8_t attr = p[Attributes];
      if ((attr & AttributeMask) == LongName) continue;
      if (attr & Volume) {
        if (root && out.label.empty()) out.label = labelof(p + Name);
        continue;
      }
      uint8_t raw[NameLength + ExtLength];
      std::memcpy(raw, p + Name, sizeof raw);
      if (raw[0] == KanjiE5) raw[0] = Deleted;
      std::string name = trimmed(raw, NameLength), ext = trimmed(raw + NameLength, ExtLength);
      if (name == "." || name == "..") continue;
      const uint32_t start = decodeword(p + Cluster);
      if (attr & Directory) {
        pending.push_back({ext.empty() ? name : name + "." + ext, start});
        continue;
      }
      if (root && firstFiles.size() < 2) firstFiles.push_back(name + "." + ext);
      if (std::string e = file(name, ext, p, path, number); !e.empty()) return e;
    }
    return {};
  }

  std::string file(const std::string& name, const std::string& ext, const uint8_t* p,
                   const std::string& path, uint32_t number) {
    const uint32_t start = decodeword(p + fatentry::Cluster),
                   size = decodelong(p + fatentry::FileSize);
    const std::string whole = path + "\\" + (ext.empty() ? name : name + "." + ext);
    const uint32_t n = out.addfile(name, ext, decodeword(p + fatentry::Date),
                                   decodeword(p + fatentry::Time), size, number);
    if (std::string e = toomany(out); !e.empty()) return e;
    if (start == 0) {
      if (size > 0)
        out.notes.push_back("the directory entry of " + whole + " gives " + std::to_string(size) +
                            " bytes but no first cluster" +
                            (ext == "ARC" ? "; the archive's members are not listed" : ""));
      if (out.taker) {
        MemoryImage none;
        out.taker->take(out, n, none);
      }
      return {};
    }
    std::vector<uint64_t> offsets;
    if (std::string e = chain(start, whole, offsets); !e.empty()) return e;
    const uint64_t held = std::min<uint64_t>(size, uint64_t{clusterBytes} * offsets.size());
    if (held < size)
      out.notes.push_back("the FAT chain of " + whole + " ends after " + std::to_string(held) +
                          " of its " + std::to_string(size) + " bytes");
    ChainBytes bytes(image, offsets, clusterBytes, held);
    if (out.taker) out.taker->take(out, n, bytes);
    return addmembers(out, bytes, whole, ext, n);
  }

  std::string subdirectories(const std::string& path, const std::vector<Pending>& pending) {
    for (const Pending& d : pending) {
      const std::string sub = subdirpath(path, d.name);
      if (sub.size() > MaxPathLength) return "the path " + sub + " is longer than 254 characters";
      if (d.cluster == 0) return "the directory " + sub + " contains itself";
      std::vector<uint64_t> offsets;
      if (std::string e = chain(d.cluster, sub, offsets); !e.empty()) return e;
      const uint32_t number = out.addsubdir(sub);
      if (std::string e = toomany(out); !e.empty()) return e;
      ancestors.push_back(static_cast<uint32_t>(names.size()));
      std::vector<Pending> inner;
      {
        // Released before the folders inside are walked, so that the
        // memory held stays one cluster however deep the tree.
        std::vector<uint8_t> cluster(clusterBytes);
        bool ended = false;
        for (size_t k = 0; k < offsets.size() && !ended; ++k) {
          if (!image.readat(offsets[k], cluster.data(), cluster.size())) return readerror();
          if (std::string e =
                  entries(cluster.data(), clusterBytes / fatentry::Size, sub, number, inner, ended);
              !e.empty())
            return e;
        }
      }
      if (std::string e = subdirectories(sub, inner); !e.empty()) return e;
      ancestors.pop_back();
    }
    return {};
  }

  static inline const std::string Fat32 = "a FAT32 file system (only FAT12 and FAT16 are read)";

  ImageBytes& image;
  DiskContents& out;
  // The partition asked for, as Linux numbers them; 0 for the first FAT one.
  unsigned partition;
  uint8_t bootsector[SectorSize] = {};
  Geometry g;
  uint64_t base = 0, limit = 0;
  // The bytes of the file system, and how many of them the image holds.
  uint64_t extent = 0, present = 0;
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

std::string readfatimage(ImageBytes& image, DiskContents& out, unsigned partition) {
  return FatReader(image, out, partition).read();
}

bool isfatbootsector(const uint8_t* sector) {
  Geometry g;
  return parseboot(sector, g) != BootKind::None;
}

bool isfatimage(ImageBytes& image) {
  DiskContents none(0, 0);
  return FatReader(image, none, 0).recognised();
}

}  // namespace dlr
