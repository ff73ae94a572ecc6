// The host's media: stat, folder listings, images read with pread, statvfs.
#include "common/platform/media.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/platform/system.h"

namespace dlr {

// Gives byte images and host file information one access layer. Images in memory are
// bounds-checked and copied, while an open file or device goes through a descriptor with a small
// read-ahead window. A caller looks a path up or lists a folder, opens an image from it and then
// reads at explicit offsets. Each image object keeps its own window and last error text, so its
// reads change state even though they take no file position.
bool ByteView::readat(uint64_t offset, void* buf, size_t n) {
  // Subtracting instead of adding offset and n keeps a huge offset from wrapping round. With 10
  // bytes, offset 8 and n 3 fail because only 2 remain; offset 10 with n 0 succeeds.
  if (offset > bytes.size() || n > bytes.size() - offset) return false;
  if (n > 0) std::memcpy(buf, bytes.data() + offset, n);
  return true;
}

bool MemoryImage::readat(uint64_t offset, void* buf, size_t n) {
  return ByteView(data).readat(offset, buf, n);
}

namespace {

std::string reason(int err) { return std::strerror(err); }

DateTime localtimeof(time_t t) {
  DateTime d = localdatetime(t);
  // The year is held to four digits, with the weekday matching the substituted date: 1 January
  // 1900 was a Monday (1), 31 December 9999 is a Friday (5).
  if (d.year < 1900) d = DateTime{1900, 1, 1, 0, 0, 0, 0, 1};
  if (d.year > 9999) d = DateTime{9999, 12, 31, 23, 59, 59, 0, 5};
  return d;
}

MediaEntry entryof(const struct stat& st) {
  MediaEntry e;
  if (S_ISREG(st.st_mode))
    e.kind = MediaKind::File;
  else if (S_ISDIR(st.st_mode))
    e.kind = MediaKind::Directory;
  else if (S_ISBLK(st.st_mode))
    e.kind = MediaKind::BlockDevice;
  else
    e.kind = MediaKind::Other;
  if (e.kind == MediaKind::File) e.size = static_cast<uint64_t>(st.st_size);
  e.modified = localtimeof(st.st_mtime);
  e.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
  e.mtimeNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  e.device = static_cast<uint64_t>(st.st_dev);
  e.inode = static_cast<uint64_t>(st.st_ino);
  return e;
}

std::string joinpath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// An open file or device read with pread; its size is taken once, at the
// open (a block device reports it through lseek). A short read is served
// from bytes read ahead from there: a sector, or a page when it follows on
// from the read before (the archive reader walks a file's headers a few
// bytes at a time, and looks at the first bytes of every file), so that a
// disk costs a few system calls a file and a sixth or so of its bytes.
class DescriptorImage : public ImageBytes {
 public:
  // Takes ownership of fd, which the destructor closes.
  DescriptorImage(int fd, uint64_t size) : fd(fd), bytes(size) {}
  ~DescriptorImage() override { ::close(fd); }
  uint64_t size() const override { return bytes; }
  bool readat(uint64_t offset, void* buf, size_t n) override {
    if (offset > bytes || n > bytes - offset) {
      why = "unexpected end of file";
      return false;
    }
    // Large reads go straight to the caller's buffer and leave the window as it was.
    if (n >= Ahead) return readall(offset, buf, n);
    if (offset < aheadAt || offset - aheadAt + n > aheadLength) {
      // A read starting inside the window or less than 4096 bytes past its end counts as onward.
      // With 512 bytes held from 0, a read at 600 fetches a page, one at 9000 a sector. A new
      // object has an empty window at 0, so a first read below 4096 is onward too.
      const bool onward = offset >= aheadAt && offset - aheadAt < aheadLength + Ahead;
      // Emptied first, because a failed readall may already have overwritten part of the buffer.
      aheadLength = 0;
      // At least n and never past the end: 20 onward bytes at 9000 of a 10000-byte image fetch
      // 1000.
      const size_t want = static_cast<size_t>(
          std::min<uint64_t>(std::max(n, onward ? Ahead : Sector), bytes - offset));
      // A device that cannot give the whole page may still give the bytes
      // asked for.
      if (!readall(offset, ahead, want)) return readall(offset, buf, n);
      aheadAt = offset;
      aheadLength = want;
    }
    std::memcpy(buf, ahead + (offset - aheadAt), n);
    return true;
  }
  // A later success does not clear the text, so it has meaning only right after a failed readat.
  std::string error() const override { return why; }

 private:
  static constexpr size_t Sector = 512, Ahead = 4096;

  bool readall(uint64_t offset, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        why = reason(errno);
        return false;
      }
      // The range was checked against the size at open, so this is reached when the file has since
      // become shorter.
      if (got == 0) {
        why = "unexpected end of file";
        return false;
      }
      done += static_cast<size_t>(got);
    }
    return true;
  }

  int fd;
  uint64_t bytes;
  std::string why;
  char ahead[Ahead];
  uint64_t aheadAt = 0;
  size_t aheadLength = 0;
};

class HostMedia : public Media {
 public:
  MediaEntry stat(const std::string& path, std::string* error) override {
    struct stat st;
    error->clear();
    if (::stat(path.c_str(), &st) != 0) {
      // A missing path is no error: the caller gets a default entry and an empty error text.
      if (errno != ENOENT) *error = reason(errno);
      return {};
    }
    return entryof(st);
  }

  bool list(const std::string& dir, std::vector<MediaName>& out, std::string* error) override {
    out.clear();
    DIR* d = opendir(dir.c_str());
    if (!d) {
      *error = reason(errno);
      return false;
    }
    int dfd = dirfd(d);
    for (;;) {
      // readdir returns null both at the end and on failure; only errno tells them apart, and the
      // fstatat of the previous round may have left it set.
      errno = 0;
      dirent* e = readdir(d);
      if (!e) break;
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      MediaName m;
      m.name = name;
      struct stat st;
      // Flags 0 follow symbolic links, so a dangling link stays in the list with its error text.
      if (fstatat(dfd, name.c_str(), &st, 0) == 0)
        m.entry = entryof(st);
      else
        m.error = reason(errno);
      out.push_back(std::move(m));
    }
    // Saved before closedir can change it. On failure, out keeps the names read so far.
    int err = errno;
    closedir(d);
    if (err != 0) {
      *error = reason(err);
      return false;
    }
    return true;
  }

  std::unique_ptr<ImageBytes> openimage(const std::string& path, std::string* error) override {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is taken off again below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *error = reason(errno);
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      *error = S_ISDIR(st.st_mode) ? reason(EISDIR) : reason(errno);
      ::close(fd);
      return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // st_size gives no length for a block device, hence the seek. What cannot seek, such as a
    // pipe, fails here.
    off_t end = S_ISREG(st.st_mode) ? st.st_size : lseek(fd, 0, SEEK_END);
    if (end < 0) {
      *error = reason(errno);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<DescriptorImage>(fd, static_cast<uint64_t>(end));
  }

  bool ismountpoint(const std::string& dir) override {
    struct stat self, parent;
    if (::stat(dir.c_str(), &self) != 0 || ::stat(joinpath(dir, "..").c_str(), &parent) != 0)
      return false;
    // The root is its own parent, so equal inodes on one device also mean a mount point.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
  }

  bool space(const std::string& path, SpaceFigures& out, std::string* error) override {
    struct statvfs vfs;
    if (statvfs(path.c_str(), &vfs) != 0) {
      *error = reason(errno);
      return false;
    }
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
    // f_bavail counts the blocks open to ordinary users, leaving out any reserved for root.
    out.freeBytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
    return true;
  }

  std::string canonical(const std::string& path) override {
    char* resolved = realpath(path.c_str(), nullptr);
    // A path that cannot be resolved comes back unchanged.
    if (!resolved) return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
  }
};

}  // namespace

std::unique_ptr<Media> makehostmedia() { return std::make_unique<HostMedia>(); }

}  // namespace dlr
