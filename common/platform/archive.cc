// The one user of libarchive: archives read through callbacks on the
// bytes of an ImageBytes, the library loaded on first use.
#include "common/platform/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/platform/system.h"

namespace dlr {

namespace {

constexpr size_t Chunk = 64 * 1024;
constexpr const char* LibArchiveName = "libarchive.so.13";

// The functions of libarchive used here. The library is loaded when the
// first archive is opened, not at start: a run that reads no archive does
// not load it and the libraries it needs (about 1.7 ms and 4 MiB a run).
#define DLR_LIBARCHIVE_FUNCTIONS(X)           \
  X(archive_entry_filetype)                   \
  X(archive_entry_hardlink)                   \
  X(archive_entry_mtime)                      \
  X(archive_entry_mtime_is_set)               \
  X(archive_entry_pathname)                   \
  X(archive_entry_pathname_utf8)              \
  X(archive_entry_size)                       \
  X(archive_entry_size_is_set)                \
  X(archive_error_string)                     \
  X(archive_filter_code)                      \
  X(archive_filter_count)                     \
  X(archive_format)                           \
  X(archive_read_data)                        \
  X(archive_read_free)                        \
  X(archive_read_new)                         \
  X(archive_read_next_header)                 \
  X(archive_read_open1)                       \
  X(archive_read_set_callback_data)           \
  X(archive_read_set_read_callback)           \
  X(archive_read_set_seek_callback)           \
  X(archive_read_set_skip_callback)           \
  X(archive_read_support_filter_bzip2)        \
  X(archive_read_support_filter_compress)     \
  X(archive_read_support_filter_gzip)         \
  X(archive_read_support_filter_lz4)          \
  X(archive_read_support_filter_lzip)         \
  X(archive_read_support_filter_lzma)         \
  X(archive_read_support_filter_xz)           \
  X(archive_read_support_filter_zstd)         \
  X(archive_read_support_format_7zip)         \
  X(archive_read_support_format_raw)          \
  X(archive_read_support_format_tar)          \
  X(archive_read_support_format_zip_seekable) \
  X(archive_set_error)

struct LibArchive {
#define DLR_DECLARE(f) decltype(&::f) f = nullptr;
  DLR_LIBARCHIVE_FUNCTIONS(DLR_DECLARE)
#undef DLR_DECLARE
  /// Why the library could not be loaded; empty once it is.
  std::string error;
};

LibArchive loadlibarchive() {
  LibArchive lib;
  void* handle = dlopen(LibArchiveName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    lib.error = std::string("archives cannot be read: ") + LibArchiveName +
                " (Debian's libarchive13) is not installed";
    return lib;
  }
  bool complete = true;
#define DLR_FIND(f)                                            \
  lib.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f)); \
  complete = complete && lib.f != nullptr;
  DLR_LIBARCHIVE_FUNCTIONS(DLR_FIND)
#undef DLR_FIND
  if (!complete)
    lib.error = std::string("archives cannot be read: ") + LibArchiveName + " lacks a function";
  // The handle stays open to the end of the process.
  return lib;
}

/// The library, loaded once, on first use; never changed after.
const LibArchive& libarchive() {
  static const LibArchive lib = loadlibarchive();
  return lib;
}

class LibArchiveReader : public ArchiveReader {
 public:
  LibArchiveReader(const LibArchive& lib, ImageBytes& bytes)
      : lib(lib), bytes(bytes), buffer(Chunk), a(lib.archive_read_new()) {}
  ~LibArchiveReader() override {
    if (a) lib.archive_read_free(a);
  }

  /// Opens the archive and reads the first header; false when the bytes
  /// are no archive of the kinds enabled.
  bool open() {
    if (!a) return false;
    // A decoder that libarchive would run as an outside program (its
    // library missing) answers ARCHIVE_WARN when enabled; it is tried on
    // a handle of its own first and left out then.
    int (*const filters[])(struct archive*) = {
        lib.archive_read_support_filter_gzip, lib.archive_read_support_filter_bzip2,
        lib.archive_read_support_filter_xz,   lib.archive_read_support_filter_lzma,
        lib.archive_read_support_filter_lzip, lib.archive_read_support_filter_zstd,
        lib.archive_read_support_filter_lz4,  lib.archive_read_support_filter_compress};
    for (auto enable : filters) {
      struct archive* trial = lib.archive_read_new();
      const bool builtin = trial && enable(trial) == ARCHIVE_OK;
      if (trial) lib.archive_read_free(trial);
      if (builtin) enable(a);
    }
    // The central directory is read, so that a zip cut short is told; the
    // streaming reader would take the members before the cut as a whole
    // archive.
    lib.archive_read_support_format_zip_seekable(a);
    lib.archive_read_support_format_7zip(a);
    lib.archive_read_support_format_tar(a);
    lib.archive_read_support_format_raw(a);
    lib.archive_read_set_read_callback(a, readcallback);
    lib.archive_read_set_skip_callback(a, skipcallback);
    lib.archive_read_set_seek_callback(a, seekcallback);
    lib.archive_read_set_callback_data(a, this);
    if (lib.archive_read_open1(a) != ARCHIVE_OK) return false;
    first = header();
    // No format at all: the bytes are nothing libarchive knows. Raw bytes
    // without a compression: no archive.
    const int format = lib.archive_format(a);
    if (format == 0) return false;
    // Blocks of zeros are an empty tar to libarchive; for us they are a
    // blank disk.
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR && first == ArchiveStep::End)
      return false;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW &&
        (lib.archive_filter_count(a) <= 1 ||
         lib.archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE)) {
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
      const la_ssize_t got = lib.archive_read_data(a, out.data() + at, want);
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
    const la_ssize_t more = lib.archive_read_data(a, &probe, 1);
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
    return !zip && (lib.archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
  }

 private:
  ArchiveStep header() {
    entry = nullptr;
    held = false;
    int r;
    do r = lib.archive_read_next_header(a, &entry);
    while (r == ARCHIVE_RETRY);
    if (r == ARCHIVE_EOF) return ArchiveStep::End;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      entry = nullptr;
      why = text();
      return ArchiveStep::Damaged;
    }
    current = ArchiveMember();
    if (!single()) {
      const char* path = lib.archive_entry_pathname_utf8(entry);
      if (!path) path = lib.archive_entry_pathname(entry);
      current.path = path ? path : "";
    }
    switch (lib.archive_entry_filetype(entry)) {
      case AE_IFREG:
        current.kind = MediaKind::File;
        break;
      case AE_IFDIR:
        current.kind = MediaKind::Directory;
        break;
      case 0:
        // Formats without file types give directories a closing '/'.
        current.kind = !current.path.empty() && current.path.back() == '/' ? MediaKind::Directory
                                                                           : MediaKind::File;
        break;
      default:
        current.kind = MediaKind::Other;
    }
    if (const char* link = lib.archive_entry_hardlink(entry)) {
      current.linkTarget = link;
      current.kind = MediaKind::File;
    }
    current.sizeKnown =
        lib.archive_entry_size_is_set(entry) != 0 && lib.archive_entry_size(entry) >= 0;
    if (current.sizeKnown) current.size = static_cast<uint64_t>(lib.archive_entry_size(entry));
    current.dated = lib.archive_entry_mtime_is_set(entry) != 0;
    if (current.dated) current.modified = localdatetime(lib.archive_entry_mtime(entry));
    return ArchiveStep::Member;
  }

  std::string text() const {
    const char* s = lib.archive_error_string(a);
    return s && *s ? s : "the archive cannot be read";
  }

  static la_ssize_t readcallback(struct archive* a, void* self, const void** out) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const uint64_t size = r->bytes.size();
    if (r->pos >= size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(Chunk, size - r->pos));
    if (!r->bytes.readat(r->pos, r->buffer.data(), n)) {
      r->lib.archive_set_error(a, EIO, "read error: %s", r->bytes.error().c_str());
      return -1;
    }
    r->pos += n;
    *out = r->buffer.data();
    return static_cast<la_ssize_t>(n);
  }

  static la_int64_t skipcallback(struct archive*, void* self, la_int64_t request) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const uint64_t size = r->bytes.size();
    const uint64_t n = request > 0 ? std::min<uint64_t>(static_cast<uint64_t>(request),
                                                        size - std::min(r->pos, size))
                                   : 0;
    r->pos += n;
    return static_cast<la_int64_t>(n);
  }

  static la_int64_t seekcallback(struct archive*, void* self, la_int64_t offset, int whence) {
    auto* r = static_cast<LibArchiveReader*>(self);
    const int64_t size = static_cast<int64_t>(r->bytes.size());
    const int64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(r->pos)
                                              : size;
    const int64_t to = from + offset;
    if (to < 0) return ARCHIVE_FATAL;
    r->pos = static_cast<uint64_t>(to);
    return to;
  }

  const LibArchive& lib;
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
  const LibArchive& lib = libarchive();
  if (!lib.error.empty()) return nullptr;
  auto r = std::make_unique<LibArchiveReader>(lib, bytes);
  if (!r->open()) return nullptr;
  return r;
}

const std::string& archivesunavailable() { return libarchive().error; }

}  // namespace dlr
