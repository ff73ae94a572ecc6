/*
 * Walks a folder tree through Media and records it in a DiskContents like a disk: subdirectories
 * and files under DOS short names, a digest of the listings, notes on what was left out, and the
 * space figures. readfolder makes a FolderReader for a single read; read lists the top folder, and
 * walk records a folder's files before it descends into its subfolders. An empty string means
 * success, and a returned message ends the whole read, while an unreadable entry below the top
 * only adds a note.
 */
#include "common/disks/folder.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "common/disks/arc.h"
#include "common/disks/shortnames.h"

namespace dlr {

namespace {

// The most a 32-bit file size can hold; the running total is capped here too.
constexpr uint64_t Largest = 0xFFFFFFFF;

std::string joined(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// An entry of a listing into the structure's digest: its name, kind and
// size, and its time as the file system keeps it (a tree of a CD-ROM or an
// archive has only the local time it recorded).
void hashentry(Sha256& h, const MediaName& m) {
  // Eight bytes, lowest first, so the digest does not depend on the host's byte order.
  auto number = [&](int64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    h.update(b, sizeof b);
  };
  h.update(m.name.data(),
           m.name.size() + 1);  // with its terminator, so that names cannot run together
  number(static_cast<int64_t>(m.entry.kind));
  number(static_cast<int64_t>(m.entry.size));
  if (m.entry.mtime != 0 || m.entry.mtimeNanoseconds != 0) {
    number(m.entry.mtime);
    number(m.entry.mtimeNanoseconds);
  } else {
    const DateTime& t = m.entry.modified;
    for (int v : {t.year, t.month, t.day, t.hour, t.minute, t.second}) number(v);
  }
  // Only the presence of an error counts, so its wording cannot change the digest.
  number(m.error.empty() ? 0 : 1);
}

class FolderReader {
 public:
  FolderReader(Media& media, DiskContents& out) : media(media), out(out) {}

  std::string read(const std::string& dir) {
    std::string error;
    MediaEntry top = media.stat(dir, &error);
    if (top.kind != MediaKind::Directory) return error.empty() ? "not a folder" : error;
    std::vector<MediaName> entries;
    if (!media.list(dir, entries, &error)) return error;
    // The top folder goes in first, so that walk also notices a way back to it.
    ancestors.push_back({top.device, top.inode});
    if (std::string e = walk(dir, "", "", 0, entries); !e.empty()) return e;
    if (media.ismountpoint(dir)) {
      SpaceFigures space;
      if (!media.space(dir, space, &error)) return error;
      out.totalBytes = space.totalBytes;
      out.freeBytes = space.freeBytes;
    } else {
      // A folder that is no mount point passes for a full disk just the size of its files.
      out.totalBytes = sum;
      out.freeBytes = 0;
    }
    return {};
  }

 private:
  // An entry that cannot be read: told, counted, and not catalogued.
  void leaveout(const std::string& where, const std::string& reason) {
    out.notes.push_back(where + ": left out: " + reason);
    ++out.leftOut;
  }

  // Folder `host` with its names `entries`, called `rel` in messages, is
  // subdirectory `number` at `dospath` ("" for the root).
  std::string walk(const std::string& host, const std::string& rel, const std::string& dospath,
                   uint32_t number, std::vector<MediaName>& entries) {
    // Sorting keeps the digest and the short names independent of the listing order. Below, dos[i]
    // belongs to entries[i], so entries must not be reordered afterwards.
    std::sort(entries.begin(), entries.end(),
              [](const MediaName& a, const MediaName& b) { return a.name < b.name; });
    std::vector<std::string> names;
    for (const MediaName& m : entries) names.push_back(m.name);
    const std::vector<ShortName> dos = shortnames(names);

    for (const MediaName& m : entries) hashentry(out.structure, m);
    std::vector<size_t> folders;
    for (size_t i = 0; i < entries.size(); ++i) {
      const MediaName& m = entries[i];
      const std::string where = joined(rel, m.name);
      if (!m.error.empty()) {
        leaveout(where, m.error);
        continue;
      }
      if (m.entry.kind == MediaKind::Directory) {
        folders.push_back(i);
        continue;
      }
      if (m.entry.kind != MediaKind::File) {
        out.notes.push_back(where + ": left out, not a file or a folder");
        continue;
      }
      if (std::string e = file(joined(host, m.name), where, m.entry, dos[i], dospath, number);
          !e.empty())
        return e;
    }
    // Must follow the file loop, which fills rootFiles; number 0 is the root.
    if (number == 0) out.bootable = holdssystemfiles(rootFiles);

    for (size_t i : folders) {
      const MediaName& m = entries[i];
      const std::string where = joined(rel, m.name);
      const std::string path = subdirpath(dospath, whole(dos[i]));
      if (path.size() > MaxPathLength)
        return "the path " + path + " (" + where + ") is longer than 254 characters";
      const std::pair<uint64_t, uint64_t> id{m.entry.device, m.entry.inode};
      // Only the folders on the way down are compared: a folder reached by two separate branches
      // is catalogued twice, but one inside itself would never end.
      if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
        return where + ": the folder contains itself";
      std::vector<MediaName> inner;
      std::string error;
      // Listed before addsubdir, so a folder that cannot be listed gets no record.
      if (!media.list(joined(host, m.name), inner, &error)) {
        leaveout(where, error);
        continue;
      }
      const uint32_t sub = out.addsubdir(path);
      if (std::string e = toomany(out); !e.empty()) return e;
      ancestors.push_back(id);
      if (std::string e = walk(joined(host, m.name), where, path, sub, inner); !e.empty()) return e;
      ancestors.pop_back();
    }
    return {};
  }

  // A file whose bytes cannot be read (when they are needed, to see whether
  // it is an archive) is left out.
  std::string file(const std::string& host, const std::string& where, const MediaEntry& e,
                   const ShortName& dos, const std::string& dospath, uint32_t number) {
    std::unique_ptr<ImageBytes> bytes;
    // A file of 0 or 1 bytes is opened only if its extension is ARC or there is a taker; otherwise
    // it is catalogued even when unreadable. Opening comes before addfile, so a failure leaves no
    // record.
    if (e.size >= 2 || dos.ext == "ARC" || out.taker) {
      std::string error;
      bytes = media.openimage(host, &error);
      if (!bytes) {
        leaveout(where, error);
        return {};
      }
    }
    uint64_t size = e.size;
    if (size > Largest) {
      out.notes.push_back(where + ": larger than 4 GB, catalogued with a size of 4294967295 bytes");
      size = Largest;
    }
    // Both terms are at most Largest, so the 64-bit sum cannot wrap: two files of 3000000000 bytes
    // give 4294967295, not 6000000000.
    sum = std::min(sum + size, Largest);
    if (number == 0) rootFiles.insert(whole(dos));
    const uint32_t n = out.addfile(dos.name, dos.ext, fatdate(e.modified), fattime(e.modified),
                                   static_cast<uint32_t>(size), number);
    if (std::string t = toomany(out); !t.empty()) return t;
    if (!bytes) return {};
    if (out.taker) out.taker->take(out, n, *bytes);
    return addmembers(out, *bytes, dospath + "\\" + whole(dos), dos.ext, n);
  }

  Media& media;
  DiskContents& out;
  // Device and inode of each folder from the top down to the current one.
  std::vector<std::pair<uint64_t, uint64_t>> ancestors;
  std::set<std::string> rootFiles;
  uint64_t sum = 0;
};

}  // namespace

// After an error, out may hold the part catalogued so far.
std::string readfolder(Media& media, const std::string& dir, DiskContents& out) {
  return FolderReader(media, out).read(dir);
}

}  // namespace dlr
