#include "tools/diskimage.h"

#include <algorithm>
#include <optional>

#include "common/util/coding.h"
#include "tools/fixture.h"

namespace dlr {

namespace {

constexpr size_t Sector = 512, Entry = 32;
constexpr uint8_t AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04, AttrVolume = 0x08,
                  AttrDirectory = 0x10, AttrArchive = 0x20;

struct Floppy {
  unsigned kb;
  uint8_t clusterSectors;
  uint16_t rootEntries, sectors;
  uint8_t media;
  uint16_t fatSectors, trackSectors, heads;
};
constexpr Floppy Floppies[] = {
    {160, 1, 64, 320, 0xFE, 1, 8, 1},     {180, 1, 64, 360, 0xFC, 2, 9, 1},
    {320, 2, 112, 640, 0xFF, 1, 8, 2},    {360, 2, 112, 720, 0xFD, 2, 9, 2},
    {720, 2, 112, 1440, 0xF9, 3, 9, 2},   {1200, 1, 224, 2400, 0xF9, 7, 15, 2},
    {1440, 1, 224, 2880, 0xF0, 9, 18, 2}, {2880, 2, 240, 5760, 0xF0, 9, 36, 2},
};

struct Node {
  int parent = -1;  // -1: the root
  std::string name, ext;
  uint8_t attr = AttrArchive;
  uint16_t date = 0x1021, time = 0;
  std::string data;
  std::vector<int> children;
  std::vector<ArcInput> members;  // of an arc
  bool arc = false;
  uint32_t cluster = 0, clusters = 0;
};

struct Image {
  const Floppy* floppy = &Floppies[6];
  std::string label;
  std::vector<Node> nodes;
  int lastArc = -1;
};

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
bool findparent(const Image& im, std::string_view path, int* parent, std::string_view* last, std::string* what) {
  if (path.empty() || path[0] != '\\') {
    *what = "a path begins with \\: " + std::string(path);
    return false;
  }
  *parent = -1;
  path.remove_prefix(1);
  for (size_t slash; (slash = path.find('\\')) != std::string_view::npos; path.remove_prefix(slash + 1)) {
    std::string_view part = path.substr(0, slash);
    const std::vector<int>* kids = nullptr;
    std::vector<int> rootkids;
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
      if ((n.attr & AttrDirectory) && (n.ext.empty() ? n.name : n.name + "." + n.ext) == part) found = k;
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

bool settings(const std::vector<DescriptionWord>& words, uint16_t* date, uint16_t* time, uint8_t* attr,
              std::string* what) {
  for (const DescriptionWord& w : words) {
    if (w.key == "date" && !descriptiondate(w, date, what)) return false;
    if (w.key == "time" && !descriptiontime(w, time, what)) return false;
    if (attr && w.key.empty() && w.value == "hidden") *attr |= AttrHidden;
    if (attr && w.key.empty() && w.value == "system") *attr |= AttrSystem;
    if (attr && w.key.empty() && w.value == "readonly") *attr |= AttrReadOnly;
  }
  return true;
}

bool statement(Image& im, const std::vector<DescriptionWord>& words, std::string* what) {
  const std::string& keyword = words[0].value;
  std::vector<DescriptionWord> args(words.begin() + 1, words.end());
  if (keyword == "image") {
    for (const DescriptionWord& w : args) {
      if (w.key == "label") {
        if (w.value.size() > 11) {
          *what = "a label has at most 11 characters";
          return false;
        }
        im.label = w.value;
      } else if (w.key.empty()) {
        auto it = std::find_if(std::begin(Floppies), std::end(Floppies),
                               [&](const Floppy& f) { return std::to_string(f.kb) == w.value; });
        if (it == std::end(Floppies)) {
          *what = "no floppy of " + w.value + " KB";
          return false;
        }
        im.floppy = &*it;
      }
    }
    return true;
  }
  if (keyword == "member") {
    if (im.lastArc < 0 || args.empty()) {
      *what = "a member needs its name and an arc before it";
      return false;
    }
    ArcInput m;
    m.name = args[0].value;
    m.data = content(args, what);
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
  if (keyword == "dir") n.attr = AttrDirectory;
  if (keyword == "file") {
    n.data = content(args, what);
    if (!what->empty()) return false;
  }
  n.arc = keyword == "arc";
  const int index = static_cast<int>(im.nodes.size());
  if (n.parent >= 0) im.nodes[n.parent].children.push_back(index);
  if (n.arc) im.lastArc = index;
  im.nodes.push_back(std::move(n));
  return true;
}

void putentry(uint8_t* e, const std::string& name, const std::string& ext, uint8_t attr, uint16_t date, uint16_t time,
              uint32_t cluster, uint32_t size) {
  std::fill(e, e + Entry, 0);
  std::fill(e, e + 11, ' ');
  std::copy(name.begin(), name.end(), e);
  std::copy(ext.begin(), ext.end(), e + 8);
  e[11] = attr;
  encodeword(e + 22, time);
  encodeword(e + 24, date);
  encodeword(e + 26, static_cast<uint16_t>(cluster));
  encodelong(e + 28, size);
}

std::string render(Image& im, std::string* what) {
  const Floppy& f = *im.floppy;
  const uint32_t clusterBytes = static_cast<uint32_t>(f.clusterSectors * Sector);
  const uint32_t rootSectors = static_cast<uint32_t>(f.rootEntries * Entry / Sector);
  const uint32_t firstData = 1 + 2u * f.fatSectors + rootSectors;
  const uint32_t clusters = (f.sectors - firstData) / f.clusterSectors;
  std::vector<int> rootkids;
  for (size_t i = 0; i < im.nodes.size(); ++i)
    if (im.nodes[i].parent < 0) rootkids.push_back(static_cast<int>(i));
  if (rootkids.size() + (im.label.empty() ? 0 : 1) > f.rootEntries) {
    *what = "more entries than the root directory holds";
    return {};
  }
  // Clusters: folders and files in description order, each chain unbroken.
  uint32_t next = 2;
  for (Node& n : im.nodes) {
    if (n.arc) n.data = buildarc(n.members);
    const uint64_t bytes = n.attr & AttrDirectory ? (n.children.size() + 2) * Entry : n.data.size();
    n.clusters = static_cast<uint32_t>((bytes + clusterBytes - 1) / clusterBytes);
    n.cluster = n.clusters ? next : 0;
    next += n.clusters;
  }
  if (next - 2 > clusters) {
    *what = "the files do not fit on the disk";
    return {};
  }

  std::string out(size_t{f.sectors} * Sector, '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  const uint8_t boot[] = {0xEB, 0x3C, 0x90, 'D', 'L', 'R', 'I', 'M', 'A', 'G', 'E'};
  std::copy(std::begin(boot), std::end(boot), b);
  encodeword(b + 11, Sector);
  b[13] = f.clusterSectors;
  encodeword(b + 14, 1);
  b[16] = 2;
  encodeword(b + 17, f.rootEntries);
  encodeword(b + 19, f.sectors);
  b[21] = f.media;
  encodeword(b + 22, f.fatSectors);
  encodeword(b + 24, f.trackSectors);
  encodeword(b + 26, f.heads);
  b[38] = 0x29;
  encodelong(b + 39, 0x19880327);
  std::string label = im.label.empty() ? "NO NAME" : im.label;
  label.resize(11, ' ');
  std::copy(label.begin(), label.end(), b + 43);
  const std::string type = "FAT12   ";
  std::copy(type.begin(), type.end(), b + 54);
  b[510] = 0x55;
  b[511] = 0xAA;

  std::vector<uint16_t> fat(clusters + 2, 0);
  fat[0] = static_cast<uint16_t>(0xF00 | f.media);
  fat[1] = 0xFFF;
  for (const Node& n : im.nodes)
    for (uint32_t k = 0; k < n.clusters; ++k) fat[n.cluster + k] = k + 1 < n.clusters ? n.cluster + k + 1 : 0xFFF;
  for (uint32_t copy = 0; copy < 2; ++copy) {
    uint8_t* p = b + Sector * (1 + copy * f.fatSectors);
    for (uint32_t c = 0; c < fat.size(); ++c) {
      uint8_t* at = p + c + c / 2;
      if (c & 1) {
        at[0] = static_cast<uint8_t>((at[0] & 0x0F) | ((fat[c] & 0x0F) << 4));
        at[1] = static_cast<uint8_t>(fat[c] >> 4);
      } else {
        at[0] = static_cast<uint8_t>(fat[c]);
        at[1] = static_cast<uint8_t>((at[1] & 0xF0) | (fat[c] >> 8));
      }
    }
  }
  auto clusterat = [&](uint32_t c) { return b + Sector * (firstData + (c - 2) * f.clusterSectors); };
  auto putchildren = [&](uint8_t* e, const std::vector<int>& kids) {
    for (int k : kids) {
      const Node& n = im.nodes[k];
      putentry(e, n.name, n.ext, n.attr, n.date, n.time, n.cluster,
               n.attr & AttrDirectory ? 0 : static_cast<uint32_t>(n.data.size()));
      e += Entry;
    }
  };
  uint8_t* root = b + Sector * (1 + 2 * f.fatSectors);
  if (!im.label.empty()) {
    putentry(root, label.substr(0, 8), label.substr(8), AttrVolume, 0x1021, 0, 0, 0);
    root += Entry;
  }
  putchildren(root, rootkids);
  for (const Node& n : im.nodes) {
    if (n.attr & AttrDirectory) {
      uint8_t* e = clusterat(n.cluster);
      putentry(e, ".", "", AttrDirectory, n.date, n.time, n.cluster, 0);
      putentry(e + Entry, "..", "", AttrDirectory, n.date, n.time, n.parent < 0 ? 0 : im.nodes[n.parent].cluster, 0);
      putchildren(e + 2 * Entry, n.children);
    } else if (n.clusters) {
      std::copy(n.data.begin(), n.data.end(), clusterat(n.cluster));
    }
  }
  return out;
}

uint16_t crc16(std::string_view data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

}  // namespace

std::string fillerbytes(size_t n) {
  const std::string_view line = "DISKLORE sample file contents 0123456789\r\n";
  std::string s;
  s.reserve(n);
  while (s.size() < n) s.append(line.substr(0, std::min(line.size(), n - s.size())));
  return s;
}

std::string buildarc(const std::vector<ArcInput>& members) {
  std::string out;
  for (const ArcInput& m : members) {
    uint8_t h[29] = {0x1A, 2};
    std::copy_n(m.name.begin(), std::min<size_t>(m.name.size(), 12), h + 2);
    encodelong(h + 15, static_cast<uint32_t>(m.data.size()));
    encodeword(h + 19, m.date);
    encodeword(h + 21, m.time);
    encodeword(h + 23, crc16(m.data));
    encodelong(h + 25, static_cast<uint32_t>(m.data.size()));
    out.append(reinterpret_cast<const char*>(h), sizeof h);
    out += m.data;
  }
  out += std::string("\x1a\x00", 2);
  return out;
}

std::string builddiskimage(std::string_view description, std::string* error) {
  Image im;
  int line = 0;
  std::string what;
  for (size_t start = 0; start <= description.size(); ++line) {
    size_t end = description.find('\n', start);
    if (end == std::string_view::npos) end = description.size();
    std::vector<DescriptionWord> words;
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

bool writediskimage(const std::string& path, std::string_view description, std::string* error) {
  std::string bytes = builddiskimage(description, error);
  return error->empty() && writefixturefile(path, bytes, error);
}

}  // namespace dlr
