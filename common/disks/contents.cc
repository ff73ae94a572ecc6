/*
 * Collects the records of one disk as a reader meets them, and supplies the rules for paths,
 * system files and dates that go with them. Records are numbered by counters that go on past the
 * room, while the vectors stop growing, so a number stays valid as a count even when its record
 * was not kept. Comparing the two tells whether the disk is complete.
 */
#include "common/disks/contents.h"

namespace dlr {

// Finishes a copy, so the reader can go on adding to `structure` afterwards.
std::string DiskContents::digest() const {
  Sha256 copy = structure;
  return hexdigest(copy.finish());
}

uint32_t DiskContents::addsubdir(std::string path) {
  // Once one path is dropped the sizes differ for good and no later one is kept, so paths[k - 1]
  // stays the path of number k.
  if (paths.size() == numSubdirs && paths.size() < subdirRoom) paths.push_back(std::move(path));
  return static_cast<uint32_t>(++numSubdirs);
}

uint32_t DiskContents::addfile(std::string_view name, std::string_view ext, uint16_t date,
                               uint16_t time, uint32_t size, uint32_t subdir) {
  if (files.size() == numFiles && files.size() < fileRoom) {
    FileRecord f;
    f.block.setName(name);
    f.block.setExt(ext);
    f.block.setDate(date);
    f.block.setTime(time);
    f.block.setSize(size);
    f.block.setParent(static_cast<uint16_t>(subdir));
    files.push_back(std::move(f));
  }
  // Files count from 0, unlike subdirectories: the first call returns 0.
  return static_cast<uint32_t>(numFiles++);
}

void DiskContents::addmember(uint32_t arcfile, const ArcMember& m) {
  if (files.size() == numFiles && files.size() < fileRoom) {
    FileRecord f;
    f.block.setName(m.name);
    f.block.setExt(m.ext);
    f.block.setDate(m.date);
    f.block.setTime(m.time);
    f.block.setSize(m.size);
    // With this flag the parent is read as the number of the .ARC file and not as a subdirectory.
    f.block.setDisk(ArcMemberFlag);
    f.block.setParent(static_cast<uint16_t>(arcfile));
    files.push_back(std::move(f));
  }
  ++numFiles;
  ++numMembers;
}

std::string subdirpath(const std::string& parent, std::string_view name) {
  std::string path = parent + "\\";
  // Catches 0x0A and 0x8A alike; other bytes are kept.
  for (char c : name) path.push_back((c & 0x7F) == '\n' ? '_' : c);
  return path;
}

std::string filekey(std::string_view path, const FileBlock& b) {
  std::string key(path);
  for (char& c : key) c = static_cast<char>(c & 0x7F);
  key += '\\';
  key += b.nameview();
  key += '.';
  key += b.extview();
  return key;
}

std::string toomany(const DiskContents& disk) {
  constexpr uint64_t Most = 0xFFFF;
  // 65535 still passes, 65536 does not.
  if (disk.numFiles > Most)
    return "more than 65535 files and members, more than any catalogue holds";
  if (disk.numSubdirs > Most)
    return "more than 65535 subdirectories, more than any catalogue holds";
  return {};
}

namespace {

constexpr std::string_view SystemFiles[][2] = {{"IBMBIO.COM", "IBMDOS.COM"},
                                               {"IO.SYS", "MSDOS.SYS"}};

}  // namespace

bool issystempair(std::string_view first, std::string_view second) {
  for (const auto& pair : SystemFiles)
    if (first == pair[0] && second == pair[1]) return true;
  return false;
}

bool holdssystemfiles(const std::set<std::string>& names) {
  // Both names must come from one row: IBMBIO.COM beside MSDOS.SYS does not count.
  for (const auto& pair : SystemFiles)
    if (names.count(std::string(pair[0])) && names.count(std::string(pair[1]))) return true;
  return false;
}

namespace {

// The year has seven bits, and 1980 + 127 is 2107.
constexpr int FirstYear = 1980, LastYear = 2107;

bool before(const DateTime& t) { return t.year < FirstYear; }
bool after(const DateTime& t) { return t.year > LastYear; }

}  // namespace

uint16_t fatdate(const DateTime& t) {
  if (before(t)) return (0 << 9) | (1 << 5) | 1;
  if (after(t)) return static_cast<uint16_t>(((LastYear - FirstYear) << 9) | (12 << 5) | 31);
  // 1988-03-27 gives 8 << 9 | 3 << 5 | 27, which is 0x107B.
  return static_cast<uint16_t>(((t.year - FirstYear) << 9) | ((t.month & 15) << 5) | (t.day & 31));
}

uint16_t fattime(const DateTime& t) {
  if (before(t)) return 0;
  if (after(t)) return static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
  // 14:05:10 gives 14 << 11 | 5 << 5 | 5, which is 0x70A5; an odd second is rounded down.
  return static_cast<uint16_t>(((t.hour & 31) << 11) | ((t.minute & 63) << 5) |
                               ((t.second / 2) & 31));
}

}  // namespace dlr
