#include "common/disks/arc.h"

#include <cstring>

#include "common/disks/arclayout.h"
#include "common/util/coding.h"

namespace dlr {

namespace {

// Types of the ARC programs a file of another name may be recognised by.
constexpr uint8_t LastKnownMethod = 11;
constexpr size_t BaseLength = 8, ExtLength = 3;

ArcListing ended(ArcListing&& l, ArcEnd end, std::string damage = {}) {
  l.end = end;
  l.damage = std::move(damage);
  return std::move(l);
}

// The name in the 13-byte field: up to a zero, or all 13 bytes when it
// has none.
std::string_view namefield(const uint8_t* field) {
  return {reinterpret_cast<const char*>(field),
          strnlen(reinterpret_cast<const char*>(field), archeader::NameLength)};
}

// A name field of printable characters, at least one.
bool plausiblename(const uint8_t* field) {
  const std::string_view name = namefield(field);
  if (name.empty()) return false;
  for (char c : name)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// The name as DOS splits it: a path before the last backslash dropped, the
// name up to the first dot (at most 8 characters, "_" when there is none),
// the extension after it up to another dot (at most 3).
void splitname(const uint8_t* field, ArcMember& m) {
  std::string_view whole = namefield(field);
  if (size_t slash = whole.rfind('\\'); slash != std::string_view::npos)
    whole.remove_prefix(slash + 1);
  const size_t dot = whole.find('.');
  m.name = std::string(whole.substr(0, std::min<size_t>(dot, BaseLength)));
  if (m.name.empty()) m.name = "_";
  m.ext = dot == std::string_view::npos
              ? ""
              : std::string(whole.substr(dot + 1, whole.find('.', dot + 1) - dot - 1));
  if (m.ext.size() > ExtLength) m.ext.resize(ExtLength);
}

std::string at(uint64_t pos) { return " at byte " + std::to_string(pos); }

}  // namespace

ArcListing readarc(ImageBytes& file, bool named, uint64_t room) {
  using namespace archeader;
  ArcListing l;
  const uint64_t size = file.size();
  uint64_t pos = 0;
  for (bool first = true;; first = false) {
    // Not an archive, or an archive damaged here: which one the first
    // header of a file of another name decides.
    auto bad = [&](const std::string& what) {
      return first && !named ? ended(std::move(l), ArcEnd::NotArchive)
                             : ended(std::move(l), ArcEnd::Damaged, what);
    };
    uint8_t h[Size];
    if (pos >= size || size - pos < EndSize || !file.readat(pos, h, EndSize)) {
      if (pos >= size && !first)
        return ended(std::move(l), ArcEnd::Damaged, "the archive ends without its end mark");
      return bad(pos >= size ? "the archive is empty" : "the archive is cut short" + at(pos));
    }
    if (h[MarkAt] != Mark) return bad("no header mark" + at(pos));
    const uint8_t type = h[TypeAt];
    if (type == EndType)
      return first && !named ? ended(std::move(l), ArcEnd::NotArchive)
                             : ended(std::move(l), ArcEnd::Complete);
    if (type > LastSkippedType || (first && !named && type > LastKnownMethod))
      return bad("unknown header type " + std::to_string(type) + at(pos));
    const size_t headerSize = headersize(type);
    if (size - pos < headerSize || !file.readat(pos + EndSize, h + EndSize, headerSize - EndSize))
      return bad("a header is cut short" + at(pos));
    if (!plausiblename(h + Name)) return bad("a damaged header" + at(pos));
    const uint32_t packed = decodelong(h + Packed);
    if (packed > size - pos - headerSize)
      return bad("a member runs past the end of the file" + at(pos));
    if (type <= LastMemberType) {
      if (l.members.size() < room) {
        ArcMember m;
        splitname(h + Name, m);
        m.date = decodeword(h + Date);
        m.time = decodeword(h + Time);
        m.size = type == OldStored ? packed : decodelong(h + Original);
        l.members.push_back(std::move(m));
      }
      ++l.count;
    } else {
      ++l.passed;
    }
    pos += headerSize + packed;
  }
}

std::string addmembers(DiskContents& disk, ImageBytes& file, const std::string& path,
                       std::string_view ext, uint32_t arcfile) {
  const bool named = ext == "ARC";
  if (!named && file.size() < archeader::EndSize) return {};
  if (!disk.listMembers) {
    disk.membersLeftOut += readarc(file, named, 0).count;
    return {};
  }
  // Members past the catalogue's room are counted, not kept.
  ArcListing l = readarc(file, named, disk.fileroom());
  for (const ArcMember& m : l.members) disk.addmember(arcfile, m);
  disk.countmembers(l.count - l.members.size());
  if (l.end != ArcEnd::NotArchive && l.passed)
    disk.notes.push_back(
        "archive " + path + ": " +
        (l.passed == 1 ? std::string("1 entry that is no member")
                       : std::to_string(l.passed) + " entries that are no members") +
        " (a note, folder or label of a later archiver, types 20 to 30) passed over");
  if (l.end == ArcEnd::Damaged) {
    std::string what = "damaged archive " + path + ": " + l.damage;
    what += l.count ? "; the " + std::to_string(l.count) + " members before the damage are listed"
                    : "; no members listed";
    disk.notes.push_back(std::move(what));
  }
  return toomany(disk);
}

}  // namespace dlr
