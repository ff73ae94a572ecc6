// The one user of libarchive: archives read through callbacks on the
// bytes of an ImageBytes.
#include "common/platform/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/platform/system.h"

namespace dlr {

namespace {

constexpr size_t Chunk = 64 * 1024;

class LibArchiveReader : public ArchiveReader {
 public:
  explicit LibArchiveReader(ImageBytes& bytes) : bytes(bytes), buffer(Chunk), a(archive_read_new()) {}
  ~LibArchiveReader() override {
    if (a) archive_read_free(a);
  }

  /// Opens the archive and reads the first header; false when the bytes
  /// are no archive of the kinds enabled.
  bool open() {
    if (!a) return false;
    // A decoder that libarchive would run as an outside program (its
    // library missing) answers ARCHIVE_WARN when enabled; it is tried on
    // a handle of its own first and left out then.
    int (*const filters[])(struct archive*) = {
        archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_xz,
        archive_read_support_filter_lzma, archive_read_support_filter_lzip, archive_read_support_filter_zstd,
        archive_read_support_filter_lz4,  archive_read_support_filter_compress};
    for (auto enable : filters) {
      struct archive* trial = archive_read_new();
      const bool builtin = trial && enable(trial) == ARCHIVE_OK;
      if (trial) archive_read_free(trial);
      if (builtin) enable(a);
    }
    // The central directory is read, so that a zip cut short is told; the
    // streaming reader would take the members before the cut as a whole
    // archive.
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_raw(a);
    archive_read_set_read_callback(a, readcallback);
    archive_read_set_skip_callback(a, skipcallback);
    archive_read_set_seek_callback(a, seekcallback);
    archive_read_set_callback_data(a, this);
    if (archive_read_open1(a) != ARCHIVE_OK) return false;
    first = header();
    // No format at all: the bytes are nothing libarchive knows. Raw bytes
    // without a compression: no archive.
    const int format = archive_format(a);
    if (format == 0) return false;
    // Blocks of zeros are an empty tar to libarchive; for us they are a
    // blank disk.
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR && first == ArchiveStep::End) return false;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW &&
        (archive_filter_count(a) <= 1 || archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE)) {
      // What the zip reader refuses but is a zip: an empty one, and one
      // whose central directory is missing (cut short).
      char head[4];
      if (bytes.size() < 4 || !bytes.readat(0, head, 4)) return false;
      if (std::memcmp(head, "PK\x05\x06", 4) == 0) {
        first = ArchiveStep::End;
      } else if (std::memcmp(head, "PK\x03\x04", 4) == 0) {
        first = ArchiveStep::Damaged;
        why = "a zip without the central directory at its end; cut short?";
      } else {
        return false;
      }
      zip = true;
    }
    return true;
  }

  ArchiveStep next(ArchiveMember& m) override {
    ArchiveStep step = started ? header() : first;
    started = true;
    if (step == ArchiveStep::Member) m = current;
    return step;
  }

  MemberData readdata(std::string& out, uint64_t most) override {
    if (!entry) {
      why = "no member";
      return MemberData::Damaged;
    }
    if (held && most > 0) {
      out.push_back(probe);
      held = false;
      --most;
    }
    while (most > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(most, Chunk));
      const size_t at = out.size();
      out.resize(at + want);
      const la_ssize_t got = archive_read_data(a, out.data() + at, want);
      if (got < 0) {
        out.resize(at);
        why = text();
        return MemberData::Damaged;
      }
      out.resize(at + static_cast<size_t>(got));
      if (got == 0) return MemberData::Whole;
      most -= static_cast<uint64_t>(got);
    }
    // As many bytes as asked for: more follow unless the data ends here.
    // A byte read to find out is kept for the next call.
    if (held) return MemberData::TooLarge;
    const la_ssize_t more = archive_read_data(a, &probe, 1);
    if (more < 0) {
      why = text();
      return MemberData::Damaged;
    }
    if (more == 0) return MemberData::Whole;
    held = true;
    return MemberData::TooLarge;
  }

  std::string error() const override { return why; }
  bool single() const override {
    return !zip && (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
  }

 private:
  ArchiveStep header() {
    entry = nullptr;
    held = false;
    int r;
    do r = archive_read_next_header(a, &entry);
    while (r == ARCHIVE_RETRY);
    if (r == ARCHIVE_EOF) return ArchiveStep::End;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      entry = nullptr;
      why = text();
      return ArchiveStep::Damaged;
    }
    current = ArchiveMember();
    if (!single()) {
      const char* path = archive_entry_pathname_utf8(entry);
      if (!path) path = archive_entry_pathname(entry);
      current.path = path ? path : "";
    }
    switch (archive_entry_filetype(entry)) {
      case AE_IFREG:
        current.kind = MediaKind::File;
        break;
      case AE_IFDIR:
        current.kind = MediaKind::Directory;
        break;
      case 0:
        // Formats without file types give directories a closing '/'.
        current.kind = !current.path.empty() && current.path.back() == '/' ? MediaKind::Directory : MediaKind::File;
        break;
      default:
        current.kind = MediaKind::Other;
    }
    if (const char* link = archive_entry_hardlink(entry)) {
      current.linkTarget = link;
      current.kind = MediaKind::File;
    }
    current.sizeKnown = archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0;
    if (current.sizeKnown) current.size = static_cast<uint64_t>(archive_entry_size(entry));
    current.dated = archive_entry_mtime_is_set(entry) != 0;
    if (current.dated) current.modified = localdatetime(archive_entry_mtime(entry));
    return ArchiveStep::Member;
  }

  std::string text() const {
    const char* s = archive_error_string(a);
    return s && *s ? s : "the archive cannot be read";
  }

  static la_ssize_t readcallback(struct archive* a, void* self, const void** out) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const uint64_t size = r->bytes.size();
    if (r->pos >= size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(Chunk, size - r->pos));
    if (!r->bytes.readat(r->pos, r->buffer.data(), n)) {
      archive_set_error(a, EIO, "read error: %s", r->bytes.error().c_str());
      return -1;
    }
    r->pos += n;
    *out = r->buffer.data();
    return static_cast<la_ssize_t>(n);
  }

  static la_int64_t skipcallback(struct archive*, void* self, la_int64_t request) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const uint64_t size = r->bytes.size();
    const uint64_t n = request > 0 ? std::min<uint64_t>(static_cast<uint64_t>(request), size - std::min(r->pos, size))
                                   : 0;
    r->pos += n;
    return static_cast<la_int64_t>(n);
  }

  static la_int64_t seekcallback(struct archive*, void* self, la_int64_t offset, int whence) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const int64_t size = static_cast<int64_t>(r->bytes.size());
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<int64_t>(r->pos) + offset : size + offset;
    if (to < 0) return ARCHIVE_FATAL;
    r->pos = static_cast<uint64_t>(to);
    return to;
  }

  ImageBytes& bytes;
  std::vector<char> buffer;
  uint64_t pos = 0;
  struct archive* a;
  struct archive_entry* entry = nullptr;
  ArchiveMember current;
  ArchiveStep first = ArchiveStep::End;
  bool started = false;
  // A zip the zip reader refused (and raw bytes to libarchive).
  bool zip = false;
  // A byte of the member's data read ahead by readdata.
  char probe = 0;
  bool held = false;
  std::string why;
};

}  // namespace

std::unique_ptr<ArchiveReader> openarchive(ImageBytes& bytes) {
  auto r = std::make_unique<LibArchiveReader>(bytes);
  if (!r->open()) return nullptr;
  return r;
}

}  // namespace dlr
