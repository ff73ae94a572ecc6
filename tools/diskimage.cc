/*
 * Builds a FAT12 floppy image in memory from a text description, and the ARC archives that may lie
 * on it. The description is read line by line, and each statement adds to a list of nodes. Nothing
 * is laid out until all lines are read, since a folder's size depends on its children and an
 * archive's on its members. Rendering then gives out clusters, checks that they fit and writes the
 * boot sector, FATs, directories and contents. Failures travel as text in an error string, and an
 * empty one means success.
 */
#include "tools/diskimage.h"

#include <algorithm>
#include <optional>

#include "common/disks/fatlayout.h"
#include "common/util/coding.h"
#include "tools/fixture.h"

namespace dlr {

namespace {

constexpr size_t Sector = FloppySectorSize, Entry = fatentry::Size;
using fatentry::Archive, fatentry::Directory;

/// The format of an image without a size: 1.44M.
constexpr const FloppyFormat* DefaultFloppy = &FloppyFormats[6];

// Parents and children are indices into Image::nodes, not pointers, because the vector moves its
// nodes as it grows. The cluster fields stay 0 until render fills them in.
struct Node {
  int parent = -1;  // -1: the root
  std::string name, ext;
  uint8_t attr = Archive;
  uint16_t date = 0x1021, time = 0;
  std::string data;
  std::vector<int> children;
  std::vector<ArcInput> members;  // of an arc
  bool arc = false;
  uint32_t cluster = 0, clusters = 0;
};

// What the statements read so far have built up. The order of `nodes` is that of the description
// and decides the order of entries and clusters on the disk; lastArc is the node that the next
// member joins.
struct Image {
  const FloppyFormat* floppy = DefaultFloppy;
  std::string label;
  std::vector<Node> nodes;
  int lastArc = -1;
};

// Splits at the first dot, so "A.B.C" leaves "B.C" as the extension, which is refused for its dot.
// Small letters are refused, not raised: the description must spell names as the disk holds them.
bool dosname(std::string_view s, std::string* name, std::string* ext) {
  size_t dot = s.find('.');
  *name = std::string(s.substr(0, dot));
  *ext = dot == std::string_view::npos ? "" : std::string(s.substr(dot + 1));
  auto ok = [](const std::string& part, size_t most) {
    if (part.size() > most) return false;
    for (char c : part)
      if (c < '!' || c == '.' || c == '\\' || c == '/' || (c >= 'a' && c <= 'z')) return false;
    return true;
  };
  return !name->empty() && ok(*name, 8) && ok(*ext, 3);
}

// The folder a path names (-1 the root), and its last part.
bool findparent(const Image& im, std::string_view path, int* parent, std::string_view* last,
                std::string* what) {
  // Paths start at the root; there is no current folder to begin from.
  if (path.empty() || path[0] != '\\') {
    *what = "a path begins with \\: " + std::string(path);
    return false;
  }
  *parent = -1;
  path.remove_prefix(1);
  // Takes one folder off the front in each round. For \SUB\A.TXT it looks up SUB, and what
  // remains, A.TXT, is the last part, which need not exist.
  for (size_t slash; (slash = path.find('\\')) != std::string_view::npos;
       path.remove_prefix(slash + 1)) {
    std::string_view part = path.substr(0, slash);
    const std::vector<int>* kids = nullptr;
    std::vector<int> rootkids;
    // The root has no node of its own, so its children are found by their parent of -1.
    if (*parent < 0) {
      for (size_t i = 0; i < im.nodes.size(); ++i)
        if (im.nodes[i].parent < 0) rootkids.push_back(static_cast<int>(i));
      kids = &rootkids;
    } else {
      kids = &im.nodes[*parent].children;
    }
    int found = -1;
    for (int k : *kids) {
      const Node& n = im.nodes[k];
      // The name is put together again as the path spells it, with a dot just when there is an
      // extension. A file of the same name does not match.
      if ((n.attr & Directory) && (n.ext.empty() ? n.name : n.name + "." + n.ext) == part)
        found = k;
    }
    if (found < 0) {
      *what = "no folder " + std::string(part) + " named before";
      return false;
    }
    *parent = found;
  }
  *last = path;
  return true;
}

// The first "text" or "size" word decides; with neither the content is empty. As empty is also a
// valid content, a bad number shows in `what`, not in the result.
std::string content(const std::vector<DescriptionWord>& words, std::string* what) {
  for (const DescriptionWord& w : words) {
    if (w.key == "text") return w.value;
    if (w.key == "size") {
      uint64_t n = 0;
      if (!descriptionnumber(w, 0xFFFFFFF, &n, what)) return {};
      return fillerbytes(n);
    }
  }
  return {};
}

// Words it does not know are passed over, so the whole argument list can be given. `attr` is null
// for the members of an archive, which carry no attributes.
bool settings(const std::vector<DescriptionWord>& words, uint16_t* date, uint16_t* time,
              uint8_t* attr, std::string* what) {
  for (const DescriptionWord& w : words) {
    if (w.key == "date" && !descriptiondate(w, date, what)) return false;
    if (w.key == "time" && !descriptiontime(w, time, what)) return false;
    if (attr && w.key.empty() && w.value == "hidden") *attr |= fatentry::Hidden;
    if (attr && w.key.empty() && w.value == "system") *attr |= fatentry::System;
    if (attr && w.key.empty() && w.value == "readonly") *attr |= fatentry::ReadOnly;
  }
  return true;
}

// Needs at least one word; builddiskimage passes over lines without any.
bool statement(Image& im, const std::vector<DescriptionWord>& words, std::string* what) {
  const std::string& keyword = words[0].value;
  std::vector<DescriptionWord> args(words.begin() + 1, words.end());
  if (keyword == "image") {
    for (const DescriptionWord& w : args) {
      if (w.key == "label") {
        // The label later fills the name and extension fields of a directory entry, 8 + 3
        // characters, and is copied there without a further check.
        if (w.value.size() > 11) {
          *what = "a label has at most 11 characters";
          return false;
        }
        im.label = w.value;
      } else if (w.key.empty()) {
        auto it =
            std::find_if(std::begin(FloppyFormats), std::end(FloppyFormats),
                         [&](const FloppyFormat& f) { return std::to_string(f.kb) == w.value; });
        if (it == std::end(FloppyFormats)) {
          *what = "no floppy of " + w.value + " KB";
          return false;
        }
        im.floppy = &*it;
      }
    }
    return true;
  }
  if (keyword == "member") {
    // A member joins the latest arc, even when files or folders were described in between.
    if (im.lastArc < 0 || args.empty()) {
      *what = "a member needs its name and an arc before it";
      return false;
    }
    ArcInput m;
    m.name = args[0].value;
    m.data = content(args, what);
    // `what` is tested first because content() reports a failure there alone.
    if (!what->empty() || !settings(args, &m.date, &m.time, nullptr, what)) return false;
    im.nodes[im.lastArc].members.push_back(std::move(m));
    return true;
  }
  if (keyword != "dir" && keyword != "file" && keyword != "arc") {
    *what = "unknown statement " + keyword;
    return false;
  }
  if (args.empty()) {
    *what = keyword + " needs a path";
    return false;
  }
  Node n;
  std::string_view last;
  if (!findparent(im, args[0].value, &n.parent, &last, what)) return false;
  if (!dosname(last, &n.name, &n.ext)) {
    *what = "not a DOS name: " + std::string(last);
    return false;
  }
  if (!settings(args, &n.date, &n.time, &n.attr, what)) return false;
  // Assigned after the settings, so a folder's entry carries Directory and not the Archive bit a
  // node starts with.
  if (keyword == "dir") n.attr = Directory;
  if (keyword == "file") {
    n.data = content(args, what);
    if (!what->empty()) return false;
  }
  n.arc = keyword == "arc";
  // The index the node will have once it is pushed below; its parent and lastArc can record it
  // beforehand.
  const int index = static_cast<int>(im.nodes.size());
  if (n.parent >= 0) im.nodes[n.parent].children.push_back(index);
  if (n.arc) im.lastArc = index;
  // Comes last, as the move empties n.
  im.nodes.push_back(std::move(n));
  return true;
}

// Writes one 32-byte directory entry. Name and extension are padded with spaces and the dot is not
// stored: A.TXT becomes "A", seven spaces, "TXT". The copies check no lengths, so callers pass
// parts of at most 8 and 3 characters.
void putentry(uint8_t* e, const std::string& name, const std::string& ext, uint8_t attr,
              uint16_t date, uint16_t time, uint32_t cluster, uint32_t size) {
  using namespace fatentry;
  std::fill(e, e + Size, 0);
  std::fill(e + Name, e + Name + NameLength, ' ');
  std::fill(e + Ext, e + Ext + ExtLength, ' ');
  std::copy(name.begin(), name.end(), e + Name);
  std::copy(ext.begin(), ext.end(), e + Ext);
  e[Attributes] = attr;
  encodeword(e + Time, time);
  encodeword(e + Date, date);
  encodeword(e + Cluster, static_cast<uint16_t>(cluster));
  encodelong(e + FileSize, size);
}

// The boot sector of the format, with its label (NO NAME for none).
void putboot(uint8_t* b, const FloppyFormat& f, const std::string& label) {
  using namespace fatboot;
  b[Jump] = ShortJump;
  b[Jump + 1] = 0x3C;  // over the parameter blocks
  b[Jump + 2] = 0x90;
  const std::string_view maker = "DLRIMAGE";
  std::copy(maker.begin(), maker.end(), b + Maker);
  encodeword(b + BytesPerSector, Sector);
  b[SectorsPerCluster] = f.sectorsPerCluster;
  encodeword(b + Reserved, FloppyReserved);
  b[Fats] = FloppyFats;
  encodeword(b + RootEntries, f.rootEntries);
  encodeword(b + Sectors, f.sectors);
  b[fatboot::Media] = f.media;
  encodeword(b + SectorsPerFat, f.sectorsPerFat);
  encodeword(b + SectorsPerTrack, f.sectorsPerTrack);
  encodeword(b + Heads, f.heads);
  b[Extended] = ExtendedMark;
  // A constant, so that the same description gives the same bytes on every run.
  encodelong(b + Serial, 0x19880327);
  // The caller has padded the label with spaces to its full length; a shorter one would leave
  // zeros behind it.
  std::copy(label.begin(), label.end(), b + Label);
  const std::string_view kind = "FAT12   ";
  std::copy(kind.begin(), kind.end(), b + Kind);
  b[Signature] = Signature0;
  b[Signature + 1] = Signature1;
}

// Checks come before any byte is written, since the writing below does not check its bounds. On
// failure `what` is set and the result is empty.
std::string render(Image& im, std::string* what) {
  const FloppyFormat& f = *im.floppy;
  const uint32_t clusterBytes = static_cast<uint32_t>(f.sectorsPerCluster * Sector);
  const uint32_t rootSectors = static_cast<uint32_t>(f.rootEntries * Entry / Sector);
  const uint32_t fatsAt = FloppyReserved;
  // With the figures of a standard 1.44M floppy (1 reserved sector, two FATs of 9, 224 root
  // entries) the root starts at sector 19, takes 14 sectors, and the data begins at sector 33.
  const uint32_t rootAt = fatsAt + uint32_t{FloppyFats} * f.sectorsPerFat;
  const uint32_t firstData = rootAt + rootSectors;
  const uint32_t clusters = (f.sectors - firstData) / f.sectorsPerCluster;
  std::vector<int> rootkids;
  for (size_t i = 0; i < im.nodes.size(); ++i)
    if (im.nodes[i].parent < 0) rootkids.push_back(static_cast<int>(i));
  // The label takes up a root entry of its own.
  if (rootkids.size() + (im.label.empty() ? 0 : 1) > f.rootEntries) {
    *what = "more entries than the root directory holds";
    return {};
  }
  // Clusters: folders and files in description order, each chain unbroken.
  uint32_t next = fattable::FirstCluster;
  for (Node& n : im.nodes) {
    // The archive must be built before its size is taken on the next line.
    if (n.arc) n.data = buildarc(n.members);
    // Two entries more than the children, for "." and "..". A folder of 15 children needs 17 * 32
    // = 544 bytes, so two clusters of 512.
    const uint64_t bytes = n.attr & Directory ? (n.children.size() + 2) * Entry : n.data.size();
    n.clusters = static_cast<uint32_t>((bytes + clusterBytes - 1) / clusterBytes);
    // An empty file owns no cluster and its entry says 0, as FAT demands. A folder has at least
    // one because of its two fixed entries.
    n.cluster = n.clusters ? next : 0;
    next += n.clusters;
  }
  // `next` is one past the last cluster given out, and numbering began at FirstCluster, so the
  // difference is the number used.
  if (next - fattable::FirstCluster > clusters) {
    *what = "the files do not fit on the disk";
    return {};
  }

  // The zeros matter: a directory ends at the first entry whose name begins with 0, and the unused
  // tail of a cluster stays zero.
  std::string out(size_t{f.sectors} * Sector, '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  std::string label = im.label.empty() ? "NO NAME" : im.label;
  label.resize(fatboot::LabelLength, ' ');
  putboot(b, f, label);

  // Entry 0 holds the media byte, 1 an end mark.
  std::vector<uint16_t> fat(clusters + fattable::FirstCluster, fattable::Free);
  // The media byte fills the low eight bits of the twelve: 0xF0 gives 0xFF0.
  fat[0] = static_cast<uint16_t>(0xF00 | f.media);
  fat[1] = fattable::Fat12End;
  // Each cluster names the next and the last holds the end mark: a file of three from cluster 5
  // gives 5 to 6, 6 to 7, 7 to end.
  for (const Node& n : im.nodes)
    for (uint32_t k = 0; k < n.clusters; ++k)
      fat[n.cluster + k] =
          static_cast<uint16_t>(k + 1 < n.clusters ? n.cluster + k + 1 : fattable::Fat12End);
  for (uint32_t copy = 0; copy < FloppyFats; ++copy) {
    uint8_t* p = b + Sector * (fatsAt + copy * f.sectorsPerFat);
    for (uint32_t c = 0; c < fat.size(); ++c) fattable::setfat12entry(p, c, fat[c]);
  }
  // Cluster numbers begin at FirstCluster, which lies at the first data sector, so that much is
  // taken off before scaling.
  auto clusterat = [&](uint32_t c) {
    return b + Sector * (firstData + (c - fattable::FirstCluster) * f.sectorsPerCluster);
  };
  // Writes the entries one after the other from e on. The room was reserved above, by the root
  // check or by the folder's cluster count. A folder's size is given as 0, as FAT has it.
  auto putchildren = [&](uint8_t* e, const std::vector<int>& kids) {
    for (int k : kids) {
      const Node& n = im.nodes[k];
      putentry(e, n.name, n.ext, n.attr, n.date, n.time, n.cluster,
               n.attr & Directory ? 0 : static_cast<uint32_t>(n.data.size()));
      e += Entry;
    }
  };
  uint8_t* root = b + Sector * rootAt;
  // Asks im.label, not the padded copy, which reads NO NAME when there is none; such a disk gets
  // no volume entry.
  if (!im.label.empty()) {
    putentry(root, label.substr(0, fatentry::NameLength), label.substr(fatentry::NameLength),
             fatentry::Volume, 0x1021, 0, 0, 0);
    root += Entry;
  }
  putchildren(root, rootkids);
  for (const Node& n : im.nodes) {
    if (n.attr & Directory) {
      uint8_t* e = clusterat(n.cluster);
      putentry(e, ".", "", Directory, n.date, n.time, n.cluster, 0);
      // FAT writes the root as cluster 0 in "..", though the root has no cluster.
      putentry(e + Entry, "..", "", Directory, n.date, n.time,
               n.parent < 0 ? 0 : im.nodes[n.parent].cluster, 0);
      putchildren(e + 2 * Entry, n.children);
    } else if (n.clusters) {
      // One copy is enough, because the clusters of a chain lie side by side.
      std::copy(n.data.begin(), n.data.end(), clusterat(n.cluster));
    }
  }
  return out;
}

// The CRC-16 that ARC uses: start 0, low bit first, polynomial 0xA001. "123456789" gives 0xBB3D.
// The bytes are taken unsigned, as a negative char would spread its sign into the high byte.
uint16_t crc16(std::string_view data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
      crc = crc & 1 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

}  // namespace

// Repeats a line of 42 bytes and cuts the last one to fit: 50 bytes are one whole line and
// "DISKLORE".
std::string fillerbytes(size_t n) {
  const std::string_view line = "DISKLORE sample file contents 0123456789\r\n";
  std::string s;
  s.reserve(n);
  while (s.size() < n) s.append(line.substr(0, std::min(line.size(), n - s.size())));
  return s;
}

// The data goes in as given, whatever type the header names, so the packed and original sizes are
// equal. A name too long for `nameBytes` or the field is cut, and the rest of the field stays
// zero.
std::string arcentry(const ArcInput& entry, size_t nameBytes) {
  using namespace archeader;
  uint8_t h[Size] = {};
  h[MarkAt] = Mark;
  h[TypeAt] = entry.type;
  std::copy_n(entry.name.begin(), std::min({entry.name.size(), nameBytes, NameLength}), h + Name);
  const auto size = static_cast<uint32_t>(entry.data.size());
  encodelong(h + Packed, size);
  encodeword(h + Date, entry.date);
  encodeword(h + Time, entry.time);
  encodeword(h + Crc, crc16(entry.data));
  // The old stored type has a shorter header without this field; headersize leaves it off below as
  // well.
  if (entry.type != OldStored) encodelong(h + Original, size);
  return std::string(reinterpret_cast<const char*>(h), headersize(entry.type)) + entry.data;
}

std::string buildarc(const std::vector<ArcInput>& members) {
  std::string out;
  // One byte less than the field, so that a zero always ends the name.
  for (const ArcInput& m : members) out += arcentry(m, archeader::NameLength - 1);
  const char end[archeader::EndSize] = {static_cast<char>(archeader::Mark),
                                        static_cast<char>(archeader::EndType)};
  return out.append(end, sizeof end);
}

std::string builddiskimage(std::string_view description, std::string* error) {
  Image im;
  int line = 0;
  std::string what;
  // `<=` lets an empty description count as one empty line, which gives a blank disk of the
  // default format. At the last line `end` is the size, so `start` passes it and the loop stops.
  for (size_t start = 0; start <= description.size(); ++line) {
    size_t end = description.find('\n', start);
    if (end == std::string_view::npos) end = description.size();
    std::vector<DescriptionWord> words;
    // The line is split first, as statement reads the words that this fills in. A line without
    // words is accepted and still counted, so the number in an error matches the description.
    const bool ok = splitdescriptionline(description.substr(start, end - start), &words, &what) &&
                    (words.empty() || statement(im, words, &what));
    if (!ok) {
      *error = "line " + std::to_string(line + 1) + ": " + what;
      return {};
    }
    start = end + 1;
  }
  std::string bytes = render(im, &what);
  if (!what.empty()) {
    *error = what;
    return {};
  }
  error->clear();
  return bytes;
}

// A successful build clears `error`, so text left in it by an earlier call does not stop the
// write. After a failed build no file is written.
bool writediskimage(const std::string& path, std::string_view description, std::string* error) {
  std::string bytes = builddiskimage(description, error);
  return error->empty() && writefixturefile(path, bytes, error);
}

}  // namespace dlr
