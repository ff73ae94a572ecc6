#include "dlrscan/append.h"

#include <algorithm>

namespace dlr {

namespace {

// Fills the number maps at first, so an old record that is not copied leaves this value for
// whatever refers to it.
constexpr uint16_t Gone = 0xFFFF;
constexpr uint64_t Largest = 0xFFFFFFFF;

uint32_t clamp32(uint64_t v) { return static_cast<uint32_t>(std::min(v, Largest)); }
uint16_t clamp16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 0xFFFF)); }

// Paths compare as the catalogue reads them back: bit 7 cleared.
std::string asread(std::string_view path) {
  // Paths that differ only in bit 7 come out the same: bytes 0xC1 and 0x41 both compare as 0x41.
  std::string s(path);
  for (char& c : s) c = static_cast<char>(c & 0x7F);
  return s;
}

std::string nameext(const FileBlock& b) { return b.name() + "." + b.ext(); }

// The key of an .ARC member: its .ARC file's key (filekey) and the
// member's name and extension.
std::string memberkey(const std::string& arckey, const FileBlock& b) {
  return arckey + "\x01" + nameext(b);
}

// The key of every file of the new scan, by its number there.
std::vector<std::string> newkeys(const DiskContents& c) {
  std::vector<std::string> keys(c.files.size());
  for (size_t k = 0; k < c.files.size(); ++k) {
    const FileBlock& b = c.files[k].block;
    if (b.isArcMember()) {
      // A member's key is built on its .ARC file's, which must be filled in already; a parent at
      // or after k gives an empty key, which carrytexts matches to nothing.
      keys[k] = b.parent() < k ? memberkey(keys[b.parent()], b) : std::string();
    } else {
      uint16_t s = b.parent();
      // Scan subdirectories count from 1 with 0 for the root, so number 3 is paths[2]; a number
      // past the kept paths gets "?" instead of a read outside the vector.
      keys[k] = filekey(s == 0 ? "" : s <= c.paths.size() ? c.paths[s - 1] : "?", b);
    }
  }
  return keys;
}

// The key of an old file of the catalogue; empty when its references lead
// outside the tables.
std::string oldkey(const Catalogue& cat, uint16_t n) {
  const FileBlock& b = cat.files[n].block;
  if (b.isArcMember()) {
    uint16_t arc = b.parent();
    // A parent that is itself a member is refused, so the call below goes one level deep and
    // cannot circle between records that refer to each other.
    if (arc >= cat.numFiles || cat.files[arc].block.isArcMember()) return {};
    std::string k = oldkey(cat, arc);
    return k.empty() ? k : memberkey(k, b);
  }
  uint16_t s = b.parent();
  if (s >= cat.numSubdirs) return {};
  return filekey(s == 0 ? "" : cat.subdirs[s].path, b);
}

// A reference after the tables changed: through the map while it lies in
// the old table, else the same distance past the new one.
uint16_t renumber(uint16_t v, const std::vector<uint16_t>& map, size_t newCount) {
  // With an old table of 10 and a new one of 12, reference 13 lies 3 past the end and becomes 15.
  // The clamp keeps a large value from wrapping round to a small one.
  if (v < map.size()) return map[v];
  return clamp16(uint64_t{v} - map.size() + newCount);
}

}  // namespace

DiskRecord diskrecordof(const DiskContents& c, std::string_view volume, uint16_t dateIndexed) {
  DiskRecord r;
  r.name = padvolumename(volume);
  // A line feed would end the name early when the catalogue is read.
  std::replace(r.name.begin(), r.name.end(), '\n', '_');
  r.block.setTotalBytes(clamp32(c.totalBytes));
  r.block.setFreeBytes(clamp32(c.freeBytes));
  // numFiles takes in the members, so they come off again: 6 with 5 members gives 1.
  r.block.setFileCount(clamp16(c.numFiles - c.numMembers));
  r.block.setSubdirCount(clamp16(c.numSubdirs));
  r.block.setDateIndexed(dateIndexed);
  r.block.setBootable(c.bootable ? 'Y' : 'N');
  return r;
}

CarriedTexts carrytexts(const Catalogue& cat, uint16_t d, const DiskContents& c) {
  CarriedTexts carried;
  std::map<std::string, uint32_t> newpaths;
  for (size_t k = 0; k < c.paths.size(); ++k)
    newpaths.emplace(asread(c.paths[k]), static_cast<uint32_t>(k + 1));
  std::map<std::string, uint16_t> oldtexts;  // key -> first old file with texts
  for (uint16_t n = 0; n < cat.numFiles; ++n) {
    const FileEntry& f = cat.files[n];
    if (f.block.diskNumber() != d) continue;
    if (f.isCommentEntry()) {
      if (f.parent() == 0) {
        carried.comments.push_back(f);
        continue;
      }
      auto it = f.parent() < cat.numSubdirs ? newpaths.find(asread(cat.subdirs[f.parent()].path))
                                            : newpaths.end();
      if (it == newpaths.end()) {
        ++carried.dropped;
        continue;
      }
      FileEntry moved = f;
      moved.block.setParent(static_cast<uint16_t>(it->second));
      carried.comments.push_back(std::move(moved));
      continue;
    }
    if (!f.comment && !f.category) continue;
    std::string key = oldkey(cat, n);
    if (key.empty() || !oldtexts.emplace(key, n).second) ++carried.dropped;
  }
  const std::vector<std::string> keys = newkeys(c);
  for (size_t k = 0; k < keys.size(); ++k) {
    auto it = keys[k].empty() ? oldtexts.end() : oldtexts.find(keys[k]);
    if (it == oldtexts.end()) continue;
    FileEntry texts;
    texts.comment = cat.files[it->second].comment;
    texts.category = cat.files[it->second].category;
    carried.texts.emplace(static_cast<uint32_t>(k), std::move(texts));
    oldtexts.erase(it);
  }
  carried.dropped += static_cast<uint32_t>(oldtexts.size());
  return carried;
}

namespace {

// A table with room for `need` entries: its capacity grown by half again
// at least, so that a run of disks moves the entries a few times only, and
// never past `most` (a table at the limit is as large as the limits once
// made every table).
template <class Table>
void makeroom(Table& table, size_t need, size_t most) {
  if (table.size() >= need) return;
  if (table.capacity() < need)
    table.reserve(std::max(need, std::min(table.capacity() * 3 / 2, most)));
  table.resize(need);
}

// The catalogue's number of the new scan's subdirectory `rel`, the first
// of them standing at `subBase`.
uint16_t newsubdir(size_t subBase, uint16_t rel) {
  return static_cast<uint16_t>(rel == 0 ? 0 : subBase + rel - 1);
}

// A carried comment record with the new subdirectory numbers.
FileEntry carriedcomment(const FileEntry& comment, size_t subBase) {
  FileEntry e = comment;
  e.block.setParent(newsubdir(subBase, comment.parent()));
  return e;
}

// File k of the new scan as a record of disk d, the scan's first file at
// `base` and its first subdirectory at `subBase`, with its carried texts.
FileEntry newfile(const DiskContents& c, size_t k, uint16_t d, size_t base, size_t subBase,
                  const CarriedTexts& carried) {
  FileEntry e;
  e.block = c.files[k].block;
  const bool member = e.block.isArcMember();
  e.block.setDisk(static_cast<uint16_t>(d | (member ? ArcMemberFlag : 0)));
  e.block.setParent(member ? static_cast<uint16_t>(base + e.block.parent())
                           : newsubdir(subBase, e.block.parent()));
  if (auto it = carried.texts.find(static_cast<uint32_t>(k)); it != carried.texts.end()) {
    e.comment = it->second.comment;
    e.category = it->second.category;
  }
  return e;
}

DiskEntry newdisk(const DiskRecord& record) {
  DiskEntry entry;
  entry.name = record.name;
  entry.block = record.block;
  return entry;
}

// The new disk after every other: the records already there stay.
void appenddisk(Catalogue& cat, const DiskRecord& record, const DiskContents& c,
                const CarriedTexts& carried, const LoadLimits& most) {
  const uint16_t d = cat.numDisks;
  const size_t subBase = cat.numSubdirs;
  makeroom(cat.subdirs, subBase + c.paths.size(), most.subdirs);
  for (size_t k = 0; k < c.paths.size(); ++k)
    cat.subdirs[subBase + k] = SubdirEntry{{d, c.paths[k]}};

  size_t at = cat.numFiles;
  makeroom(cat.files, at + carried.comments.size() + c.files.size(), most.files);
  for (const FileEntry& comment : carried.comments)
    cat.files[at++] = carriedcomment(comment, subBase);
  const size_t base = at;
  for (size_t k = 0; k < c.files.size(); ++k)
    cat.files[at++] = newfile(c, k, d, base, subBase, carried);

  makeroom(cat.disks, size_t{d} + 1, most.disks);
  cat.disks[d] = newdisk(record);
  cat.numSubdirs = static_cast<uint16_t>(subBase + c.paths.size());
  cat.numFiles = static_cast<uint16_t>(at);
  ++cat.numDisks;
}

// A table rebuilt with disk d's records replaced by the new scan's: the
// old records' new numbers (Gone for those that went), and where the new
// scan's first record stands.
template <class Table>
struct Rebuilt {
  Table table;
  std::vector<uint16_t> map;
  size_t at = 0;
};

// Rebuilds the first `count` records of `old`, each from `first` on a
// record of the disk `diskof` gives (those before are every disk's): disk
// d's go, and `putnew` (taking the Rebuilt) adds the new ones where the
// first of them stood, or before the first record of a later disk. The
// new table has room for `room` records, and at least the room the old
// one had.
template <class Table, class DiskOf, class PutNew>
Rebuilt<Table> rebuild(Table& old, size_t count, size_t first, uint16_t d, size_t room,
                       DiskOf&& diskof, PutNew&& putnew) {
  size_t anchor = count;
  for (size_t i = first; i < count && anchor == count; ++i)
    if (diskof(old[i]) == d) anchor = i;
  for (size_t i = first; i < count && anchor == count; ++i)
    if (diskof(old[i]) > d) anchor = i;
  Rebuilt<Table> r;
  r.table.reserve(std::max(old.size(), room));
  r.map.assign(count, Gone);
  auto put = [&] {
    r.at = r.table.size();
    putnew(r);
  };
  for (size_t i = 0; i < count; ++i) {
    if (i == anchor) put();
    if (i >= first && diskof(old[i]) == d) continue;
    r.map[i] = static_cast<uint16_t>(r.table.size());
    r.table.push_back(std::move(old[i]));
  }
  if (anchor == count) put();
  return r;
}

// The records of disk d in the first `count` of a table, from `first` on.
template <class Table, class DiskOf>
size_t recordsofdisk(const Table& table, size_t count, size_t first, uint16_t d, DiskOf&& diskof) {
  size_t n = 0;
  for (size_t i = first; i < count; ++i) n += diskof(table[i]) == d;
  return n;
}

// The subdirectories with the new scan's in place of disk d's; the root,
// which is every disk's, stays.
Rebuilt<SubdirTable> replacesubdirs(Catalogue& cat, uint16_t d, const DiskContents& c) {
  auto diskof = [](const SubdirEntry& s) { return s.disk; };
  const size_t room =
      cat.numSubdirs - recordsofdisk(cat.subdirs, cat.numSubdirs, 1, d, diskof) + c.paths.size();
  return rebuild(cat.subdirs, cat.numSubdirs, 1, d, room, diskof, [&](Rebuilt<SubdirTable>& r) {
    for (const std::string& p : c.paths) r.table.push_back(SubdirEntry{{d, p}});
  });
}

// The files with the new scan's (carried comment records first) in place
// of disk d's, the new scan's first subdirectory at `subBase`.
Rebuilt<FileTable> replacefiles(Catalogue& cat, uint16_t d, const DiskContents& c,
                                const CarriedTexts& carried, size_t subBase) {
  auto diskof = [](const FileEntry& f) { return f.block.diskNumber(); };
  const size_t room = cat.numFiles - recordsofdisk(cat.files, cat.numFiles, 0, d, diskof) +
                      carried.comments.size() + c.files.size();
  return rebuild(cat.files, cat.numFiles, 0, d, room, diskof, [&](Rebuilt<FileTable>& r) {
    for (const FileEntry& comment : carried.comments)
      r.table.push_back(carriedcomment(comment, subBase));
    const size_t base = r.table.size();
    for (size_t k = 0; k < c.files.size(); ++k)
      r.table.push_back(newfile(c, k, d, base, subBase, carried));
  });
}

// The references of the records kept, now that the new numbers are known;
// the `added` new records from files.at have theirs already.
void renumberkept(Rebuilt<FileTable>& files, size_t added, const Rebuilt<SubdirTable>& subs) {
  for (size_t n = 0; n < files.table.size(); ++n) {
    if (n >= files.at && n < files.at + added) continue;
    FileBlock& b = files.table[n].block;
    b.setParent(b.isArcMember() ? renumber(b.parent(), files.map, files.table.size())
                                : renumber(b.parent(), subs.map, subs.table.size()));
  }
}

// The rebuilt table in the catalogue's place, with at least the room the
// old one had; its count of records in use.
template <class Table>
uint16_t install(Table& table, Table&& rebuilt) {
  const size_t count = rebuilt.size();
  rebuilt.resize(std::max(table.size(), count));
  table = std::move(rebuilt);
  return static_cast<uint16_t>(count);
}

// The new disk in place of disk d: every record after its first ones
// moves, and every reference is renumbered.
void replacedisk(Catalogue& cat, uint16_t d, const DiskRecord& record, const DiskContents& c,
                 const CarriedTexts& carried) {
  Rebuilt<SubdirTable> subs = replacesubdirs(cat, d, c);
  Rebuilt<FileTable> files = replacefiles(cat, d, c, carried, subs.at);
  renumberkept(files, carried.comments.size() + c.files.size(), subs);
  cat.numSubdirs = install(cat.subdirs, std::move(subs.table));
  cat.numFiles = install(cat.files, std::move(files.table));
  cat.disks[d] = newdisk(record);
}

}  // namespace

void placedisk(Catalogue& cat, uint16_t d, const DiskRecord& record, const DiskContents& c,
               const CarriedTexts& carried, const LoadLimits& most) {
  if (d < cat.numDisks)
    replacedisk(cat, d, record, c, carried);
  else
    appenddisk(cat, record, c, carried, most);
}

Tally::Tally(const Catalogue& cat) : numSubdirs(cat.numSubdirs), numFiles(cat.numFiles) {
  disks.resize(cat.numDisks);
  for (uint16_t d = 0; d < cat.numDisks; ++d) {
    disks[d].name = padvolumename(cat.disks[d].name);
    enter(d);
  }
  for (uint16_t s = 1; s < cat.numSubdirs; ++s)
    if (cat.subdirs[s].disk < cat.numDisks) ++disks[cat.subdirs[s].disk].subdirs;
  for (uint16_t n = 0; n < cat.numFiles; ++n)
    if (cat.files[n].block.diskNumber() < cat.numDisks)
      ++disks[cat.files[n].block.diskNumber()].files;
}

void Tally::enter(size_t d) {
  auto [it, added] = first.emplace(disks[d].name, d);
  if (!added && d < it->second) it->second = d;
}

std::optional<size_t> Tally::find(std::string_view volume) const {
  auto it = first.find(padvolumename(volume));
  if (it == first.end()) return std::nullopt;
  return it->second;
}

void Tally::set(size_t d, std::string_view volume, uint64_t subdirs, uint64_t files) {
  if (d >= disks.size()) disks.resize(d + 1);
  Disk& k = disks[d];
  numSubdirs = numSubdirs - k.subdirs + subdirs;
  numFiles = numFiles - k.files + files;
  k.subdirs = subdirs;
  k.files = files;
  std::string padded = padvolumename(volume);
  if (padded == k.name && first.count(padded)) return;
  // A disk that takes another name: its old name leads to the next disk of
  // that name, if there is one.
  if (auto it = first.find(k.name); it != first.end() && it->second == d) {
    first.erase(it);
    for (size_t other = d + 1; other < disks.size(); ++other)
      if (disks[other].name == k.name) {
        first.emplace(k.name, other);
        break;
      }
  }
  k.name = std::move(padded);
  enter(d);
}

}  // namespace dlr
