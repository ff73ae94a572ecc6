#include "common/disks/archive.h"

#include <algorithm>
#include <cctype>

#include "common/disks/folder.h"
#include "common/disks/image.h"
#include "common/disks/source.h"
#include "common/disks/tree.h"

namespace dlr {

namespace {

// Enough of a member for telling an image by its first sectors: an ISO
// 9660 volume descriptor is at byte 32768, the first partition of a hard
// disk mostly at 32256 or 1 MiB.
constexpr uint64_t Prefix = (1u << 20) + 4096;
constexpr uint8_t ArcMark = 0x1A;

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A member the folder reader may open for .ARC members: one named so (the
// short name of "x.arc" or "x.archive" has the extension ARC), or one that
// begins with an archive mark. Only these keep their bytes.
bool mayholdarc(const std::string& name, const std::string& data) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower.find(".arc") != std::string::npos ||
         (!data.empty() && static_cast<uint8_t>(data[0]) == ArcMark);
}

// An archive's name without its extensions: "GAMES.ZIP", "games.tar.gz"
// and "games.tgz" are "GAMES" and "games".
std::string archivebase(const std::string& name) {
  std::string stem = withoutextension(name);
  std::string ext = name.substr(stem.size());
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const std::string inner = withoutextension(stem);
  if (ext != ".zip" && ext != ".7z" && ext != ".tar" && inner.size() + 4 == stem.size()) {
    std::string tar = stem.substr(inner.size());
    std::transform(tar.begin(), tar.end(), tar.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (tar == ".tar") return inner;
  }
  return stem;
}

// A member is taken for a disk image when its bytes begin as one and it is
// as large as the smallest floppy or named as images are: a file of a
// zipped folder that only holds a boot sector (BOOTSECT.BIN) is none.
bool imagemember(const std::string& name, ImageKind kind, uint64_t size) {
  constexpr uint64_t SmallestFloppy = 160 * 1024;
  if (kind == ImageKind::None) return false;
  if (size >= SmallestFloppy) return true;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* known : {"img", "ima", "dsk", "vfd", "flp", "imd", "iso", "360", "720", "144"})
    if (ext == known) return true;
  return false;
}

class ArchiveWalk {
 public:
  ArchiveWalk(ArchiveReader& archive, const std::string& name, const DiskContents& blank,
              SourceDisks& out, unsigned partition)
      : archive(archive), name(name), blank(blank), out(out), partition(partition) {}

  std::string read() {
    ArchiveMember m;
    for (;;) {
      const ArchiveStep step = archive.next(m);
      if (step == ArchiveStep::End) break;
      if (step == ArchiveStep::Damaged) return damaged(archive.error());
      ++members;
      if (archive.single()) m.path = withoutextension(lastpart(name));
      if (std::string e = member(m); !e.empty()) return e;
    }
    if (images) {
      if (passed)
        out.notes.push_back(plural(passed, "member that is not a disk image was",
                                   "members that are not disk images were") +
                            " passed over");
      return {};
    }
    if (archive.single()) return "a compressed file that is not a disk image";
    if (members == 0) return "an empty archive";
    out.disks.push_back({blank, archivebase(lastpart(name)), {}, SourceKind::Archive});
    DiskContents& c = out.disks.back().contents;
    c.notes = std::move(left);
    if (std::string e = readfolder(tree, "/", c); !e.empty()) {
      out.disks.clear();
      return e;
    }
    return {};
  }

 private:
  std::string damaged(const std::string& why) {
    out.disks.clear();
    out.errors.clear();
    return "a damaged archive (" + why + ")";
  }

  // Where a member goes in the folder tree: its folder, and its name there
  // (empty for a path that names no file).
  uint32_t place(const std::string& path, std::string& leaf) {
    std::string p = path;
    while (!p.empty() && p.back() == '/') p.pop_back();
    leaf = lastpart(p);
    const uint32_t folder = tree.folderat(p.substr(0, p.size() - leaf.size()));
    if (leaf == "." || leaf == "..") leaf.clear();
    return folder;
  }

  std::string member(const ArchiveMember& m) {
    std::string leaf;
    const uint32_t folder = place(m.path, leaf);
    if (m.kind == MediaKind::Directory) {
      if (!leaf.empty()) tree.folder(folder, leaf);
      return {};
    }
    if (m.kind != MediaKind::File || leaf.empty()) {
      ++passed;
      left.push_back(m.path + ": left out, not a file or a folder");
      return {};
    }
    const DateTime when = m.dated ? m.modified : DateTime{1980, 1, 1, 0, 0, 0, 0, 2};
    if (!m.linkTarget.empty()) {
      // A hard link repeats a member met before: the same file again.
      ++passed;
      uint32_t target;
      const MediaEntry* e = tree.find("/" + m.linkTarget, target) ? &tree.entry(target) : nullptr;
      const uint32_t n = tree.file(folder, leaf, e ? e->size : 0, e ? e->modified : when);
      if (e) tree.sharedata(n, target);
      return {};
    }

    // The first bytes tell an image; the rest is read only for an image
    // or an .ARC file, and up to MostMemberBytes.
    std::string data;
    MemberData got = archive.readdata(data, m.sizeKnown ? Prefix : MostMemberBytes);
    if (got == MemberData::Damaged) return damaged(m.path + ": " + archive.error());
    uint64_t size = m.sizeKnown                ? m.size
                    : got == MemberData::Whole ? data.size()
                                               : MostMemberBytes + 1;
    const ImageKind kind = [&] {
      ByteView first(data, size);
      return imagekind(first);
    }();
    const bool image = imagemember(leaf, kind, size);
    if (image && blank.onlyMember && *blank.onlyMember != m.path) {
      ++images;
      return {};
    }
    if (!image && !m.sizeKnown && got == MemberData::TooLarge) {
      // A large plain file of a format without sizes: counted through.
      size = data.size();
      std::string rest;
      do {
        rest.clear();
        got = archive.readdata(rest, Prefix);
        size += rest.size();
      } while (got == MemberData::TooLarge);
      if (got == MemberData::Damaged) return damaged(m.path + ": " + archive.error());
      got = MemberData::TooLarge;
    }
    const bool arc = !image && mayholdarc(leaf, data);
    // A file taken out of the archive needs its bytes as well.
    const bool keep = arc || (!image && blank.taker);
    if ((image || keep) && got == MemberData::TooLarge && size <= MostMemberBytes) {
      got = archive.readdata(data, MostMemberBytes - data.size());
      if (got == MemberData::Damaged) return damaged(m.path + ": " + archive.error());
    }
    const bool whole = got == MemberData::Whole;
    if (image) {
      ++images;
      if (!whole) {
        out.errors.push_back(m.path + ": larger than 64 MiB, not read; unpack it first");
        return {};
      }
      out.disks.push_back({blank, withoutextension(leaf), m.path});
      MemoryImage bytes(std::move(data));
      if (std::string e = readimage(bytes, kind, out.disks.back().contents, partition);
          !e.empty()) {
        out.disks.pop_back();
        out.errors.push_back(m.path + ": " + e);
      }
      return {};
    }
    ++passed;
    const uint32_t n = tree.file(folder, leaf, size, when);
    if (keep && whole)
      tree.setbytes(n, std::move(data));
    else if (arc)
      left.push_back(m.path +
                     ": larger than 64 MiB, its .ARC members are not listed; unpack it first");
    return {};
  }

  ArchiveReader& archive;
  const std::string& name;
  const DiskContents& blank;
  SourceDisks& out;
  unsigned partition;
  FileTree tree;
  uint64_t members = 0, images = 0, passed = 0;
  // Notes of the members a folder disk leaves out.
  std::vector<std::string> left;
};

}  // namespace

std::string withoutextension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string readarchive(ArchiveReader& archive, const std::string& name, const DiskContents& blank,
                        SourceDisks& out, unsigned partition) {
  return ArchiveWalk(archive, name, blank, out, partition).read();
}

}  // namespace dlr
