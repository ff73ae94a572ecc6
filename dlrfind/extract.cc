#include "dlrfind/extract.h"

#include <map>
#include <set>

#include "common/config/dates.h"
#include "common/disks/contents.h"
#include "common/disks/source.h"
#include "common/util/cp437.h"

namespace dlr {

namespace {

/// Pieces a file is copied in.
constexpr size_t CopyPiece = 64 * 1024;
/// A disk read again holds every record it has, whatever the limits.
constexpr size_t AllRecords = 0xFFFF;

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The local time of a file's DOS date and time; none when they are no
/// moment of the calendar.
std::optional<DateTime> dostime(uint16_t date, uint16_t time) {
  const DateTime t = unpackdatetime(date, time);
  if (!calendardate(t.year, t.month, t.day) || !daytime(t.hour, t.minute, t.second))
    return std::nullopt;
  return t;
}

/// The files of one disk to extract, in catalogue order.
struct DiskTargets {
  const Catalogue* cat = nullptr;
  const DiskSources* sources = nullptr;
  uint16_t disk = 0;
  std::vector<uint16_t> files;
};

/// The files to extract, disk by disk in the order first met: the files
/// found, an .ARC member's .ARC file instead of it, each once; comment
/// entries have nothing to extract.
std::vector<DiskTargets> targetsof(const std::vector<FoundEntries>& found) {
  std::vector<DiskTargets> disks;
  for (const FoundEntries& group : found) {
    const Catalogue& cat = *group.cat;
    std::map<uint16_t, size_t> bydisk;
    std::set<uint16_t> taken;
    for (uint16_t f : group.entries) {
      if (cat.files[f].isCommentEntry()) continue;
      const uint16_t file = isarcmember(cat, f) ? arcfileof(cat, f) : f;
      if (file >= cat.numFiles || isarcmember(cat, file) || !taken.insert(file).second) continue;
      const uint16_t d = filedisk(cat, file);
      auto [it, fresh] = bydisk.try_emplace(d, disks.size());
      if (fresh) disks.push_back({&cat, group.sources, d, {}});
      disks[it->second].files.push_back(file);
    }
  }
  return disks;
}

/// The extraction of one disk's files as the disk is read again.
class DiskExtract : public FileTaker {
 public:
  DiskExtract(const DiskTargets& t, ExtractFolder& folder, const std::string& shownDir, bool force,
              const std::function<void(std::string_view)>& tell)
      : t(t), cat(*t.cat), folder(folder), shownDir(shownDir), force(force), tell(tell) {
    wanted.insert(t.files.begin(), t.files.end());
    // Every file of the disk by its key, in catalogue order, so that the
    // k-th file of a key on the disk is the k-th of the catalogue.
    for (uint16_t f = 0; f < cat.numFiles; ++f) {
      const FileEntry& e = cat.files[f];
      if (filedisk(cat, f) != t.disk || e.isCommentEntry() || e.block.isArcMember()) continue;
      const uint16_t s = filesubdir(cat, f);
      bykey[filekey(s == 0 ? "" : subdirpathof(cat, f), e.block)].push_back(f);
    }
  }

  void take(const DiskContents& disk, uint32_t number, ImageBytes& bytes) override {
    const FileBlock& b = disk.files[number].block;
    const uint16_t s = b.parent();
    const std::string key = filekey(s == 0 || s > disk.paths.size() ? "" : disk.paths[s - 1], b);
    auto it = bykey.find(key);
    if (it == bykey.end()) return;
    const size_t k = seen[key]++;
    if (k >= it->second.size() || !wanted.count(it->second[k])) return;
    const uint16_t f = it->second[k];
    wanted.erase(f);
    if (write(f, b.size(), bytes))
      ++tally.extracted;
    else
      ++tally.missed;
  }

  /// The files that were not on the disk, told.
  void finish(const std::string& source) {
    for (uint16_t f : t.files)
      if (wanted.count(f)) {
        tell(shown(f) + ": not on the disk in " + source + " any more; not extracted");
        ++tally.missed;
      }
  }

  ExtractTally tally;

 private:
  std::string shown(uint16_t f) const {
    const ExtractPlace p = extractplace(cat, f);
    std::string s = shownDir;
    for (const std::string& part : p.folders) s += "/" + part;
    return s + "/" + p.name;
  }

  bool write(uint16_t f, uint32_t size, ImageBytes& bytes) {
    const std::string where = shown(f);
    const uint32_t recorded = cat.files[f].size();
    if (size != recorded && !force) {
      tell(where + ": the disk gives " + std::to_string(size) + " bytes, the catalogue " +
           std::to_string(recorded) + "; not extracted (--force extracts it all the same)");
      return false;
    }
    if (bytes.size() < size) {
      tell(where + ": only " + std::to_string(bytes.size()) + " of its " + std::to_string(size) +
           " bytes are on the disk; not extracted");
      return false;
    }
    const ExtractPlace p = extractplace(cat, f);
    std::unique_ptr<Stream> out;
    PlaceStatus status = folder.begin(p.folders, p.name, out);
    if (status == PlaceStatus::Done) {
      std::vector<uint8_t> piece(CopyPiece);
      for (uint64_t at = 0; at < size && status == PlaceStatus::Done;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(CopyPiece, size - at));
        if (!bytes.readat(at, piece.data(), n)) {
          folder.abandon();
          tell(where + ": read error: " + bytes.error() + "; not extracted");
          return false;
        }
        // A failed write shows at the end, as the sync fails.
        out->put(piece.data(), n);
        at += n;
      }
      const FileEntry& e = cat.files[f];
      status = folder.finish(std::move(out), dostime(e.date(), e.time()));
    }
    switch (status) {
      case PlaceStatus::Done:
        return true;
      case PlaceStatus::Exists:
        tell(where + ": exists; not written over");
        break;
      case PlaceStatus::NotAFolder:
        tell(where + ": " + folder.reason() + " is in the way, not a folder; not extracted");
        break;
      case PlaceStatus::CannotCreate:
      case PlaceStatus::WriteFailed:
        tell(where + ": " + folder.reason() + "; not extracted");
        break;
    }
    return false;
  }

  const DiskTargets& t;
  const Catalogue& cat;
  ExtractFolder& folder;
  const std::string& shownDir;
  bool force;
  const std::function<void(std::string_view)>& tell;
  std::set<uint16_t> wanted;
  std::map<std::string, std::vector<uint16_t>> bykey;
  std::map<std::string, size_t> seen;
};

/// Why the source is no longer what the disk was catalogued from; empty
/// when it still is. `d` is the disk read again.
std::string changes(const DiskSource& s, const MediaEntry& now, const SourceDisk& d) {
  std::vector<std::string> what;
  if (s.size && now.size != *s.size) what.push_back("its size");
  if (s.modified &&
      (now.mtime != s.modified->seconds || now.mtimeNanoseconds != s.modified->nanoseconds))
    what.push_back("its time");
  if (d.kind != s.kind || d.contents.digest() != s.digest) what.push_back("its directories");
  std::string text;
  for (size_t k = 0; k < what.size(); ++k)
    text += (k == 0 ? "" : k + 1 == what.size() ? " and " : ", ") + what[k];
  return text;
}

/// The disk of the source that a sources line names, read again into
/// `out` (with `taker` when given); an empty text, or why it cannot be.
std::string readagain(Media& media, const DiskSource& s, FileTaker* taker, SourceDisk& out) {
  DiskContents blank(AllRecords, AllRecords);
  blank.listMembers = false;
  blank.taker = taker;
  if (!s.member.empty()) blank.onlyMember = s.member;
  SourceDisks got;
  if (std::string e = readsource(media, s.path, blank, got, s.partition); !e.empty()) return e;
  for (SourceDisk& d : got.disks)
    if (d.member == s.member) {
      out = std::move(d);
      return {};
    }
  return s.member.empty() ? "no disk is read from it any more"
                          : s.member + " is not in it any more";
}

}  // namespace

std::string hostname(std::string_view dosname) {
  while (!dosname.empty() && (dosname.back() == ' ' || dosname.back() == '\n'))
    dosname.remove_suffix(1);
  std::string out;
  for (char c : dosname) {
    if (c == '/')
      out += '_';
    else
      appendutf8(out, cp437glyph(static_cast<uint8_t>(c)));
  }
  if (out.empty() || out == "." || out == "..") out.insert(0, "_");
  return out;
}

ExtractPlace extractplace(const Catalogue& cat, uint16_t f) {
  ExtractPlace place;
  place.folders.push_back(hostname(volumeview(cat, filedisk(cat, f))));
  const std::string_view path = subdirpathof(cat, f);
  // The root is "Root" (or whatever the cataloguing program called it); a
  // subdirectory's path begins with a backslash.
  if (!path.empty() && path[0] == '\\') {
    for (size_t start = 1; start <= path.size();) {
      size_t end = path.find('\\', start);
      if (end == std::string_view::npos) end = path.size();
      if (end > start) place.folders.push_back(hostname(path.substr(start, end - start)));
      start = end + 1;
    }
  }
  const FileEntry& e = cat.files[f];
  std::string name(e.block.nameview());
  if (!e.block.extview().empty()) name += "." + std::string(e.block.extview());
  place.name = hostname(name);
  return place;
}

ExtractTally extractfound(Media& media, const std::vector<FoundEntries>& found,
                          ExtractFolder& folder, const std::string& shownDir, bool force,
                          const std::function<void(std::string_view)>& tell) {
  ExtractTally tally;
  for (const DiskTargets& t : targetsof(found)) {
    const std::string volume = hostname(volumeview(*t.cat, t.disk));
    const uint64_t n = t.files.size();
    const std::string notdone = "; " + plural(n, "file", "files") + " not extracted";
    auto miss = [&](const std::string& text) {
      tell(text + notdone);
      tally.missed += n;
    };
    const std::optional<DiskSource>* line =
        t.sources && t.disk < t.sources->size() ? &(*t.sources)[t.disk] : nullptr;
    if (!line || !*line) {
      miss(
          volume +
          ": no source is known for this disk (it was not catalogued by DLRSCAN with its sources)");
      continue;
    }
    const DiskSource& s = **line;
    std::string error;
    const MediaEntry now = media.stat(s.path, &error);
    if (now.kind == MediaKind::Missing) {
      miss(s.path + ": " +
           (error.empty() ? "gone (" + volume + " was catalogued from it)" : error));
      continue;
    }
    // Read once for its structure, then, when it is what was catalogued,
    // again with the files taken out.
    SourceDisk first{DiskContents(0, 0), {}, {}};
    if (std::string e = readagain(media, s, nullptr, first); !e.empty()) {
      miss(s.path + ": " + e);
      continue;
    }
    if (std::string what = changes(s, now, first); !what.empty()) {
      if (!force) {
        tell(s.path + ": changed since " + volume + " was catalogued from it (" + what + ")" +
             notdone +
             (n == 1 ? " (--force extracts it all the same)"
                     : " (--force extracts them all the same)"));
        tally.missed += n;
        continue;
      }
      tell(s.path + ": changed since " + volume + " was catalogued from it (" + what +
           "); extracting all the same");
    }
    DiskExtract extract(t, folder, shownDir, force, tell);
    SourceDisk second{DiskContents(0, 0), {}, {}};
    if (std::string e = readagain(media, s, &extract, second); !e.empty()) {
      tell(s.path + ": " + e);
      extract.tally.missed = n - extract.tally.extracted;
    } else {
      extract.finish(s.path);
    }
    tally.extracted += extract.tally.extracted;
    tally.missed += extract.tally.missed;
  }
  return tally;
}

}  // namespace dlr
