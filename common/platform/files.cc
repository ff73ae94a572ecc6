// The host's file layer: DOS-style names resolved on the Linux file system.
#include "common/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/platform/hostpaths.h"
#include "common/platform/system.h"
#include "common/platform/textstream.h"

namespace dlr {

namespace {

// Large enough that a catalogue of a megabyte takes a few dozen system
// calls, not hundreds.
constexpr size_t BufferSize = 32 * 1024;

// The write streams still open, so that a disk reset can flush them.
struct OpenWrites {
  std::vector<Stream*> streams;
};

// A buffered binary stream on a file descriptor; the text modes are a
// TextStream over it. Reading, it shows each block it has read as the
// read-ahead window; writing, it fills its buffer in place, through the
// room window as well. `lockfd`, a second descriptor of the same open file,
// keeps its advisory lock from the close until the stream goes.
class FileStream : public Stream {
 public:
  FileStream(int fd, bool writing, std::shared_ptr<OpenWrites> writes, int lockfd = -1)
      : fd(fd), lockfd(lockfd), writing(writing), writes(std::move(writes)) {
    if (writing) {
      this->writes->streams.push_back(this);
      allocate();
      emptybuffer();
    }
  }
  ~FileStream() override {
    close();
    if (lockfd >= 0) ::close(lockfd);
  }

  int getbyte() override {
    if (writing) return -1;
    return ahead < aheadEnd || refill() ? *ahead++ : -1;
  }

  size_t read(void* out, size_t n) override {
    auto* p = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < n && !writing && (ahead < aheadEnd || refill())) {
      size_t take = std::min(n - got, static_cast<size_t>(aheadEnd - ahead));
      std::memcpy(p + got, ahead, take);
      ahead += take;
      got += take;
    }
    return got;
  }

  size_t write(const void* data, size_t n) override {
    if (!writing || fd < 0 || failed) {
      failed = true;
      return 0;
    }
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
      if (room == roomEnd && !flushbuffer()) return done;
      size_t take = std::min(n - done, static_cast<size_t>(roomEnd - room));
      std::memcpy(room, p + done, take);
      room += take;
      done += take;
    }
    return n;
  }

  bool error() const override { return failed; }
  void clearerror() override { failed = false; }

  bool flush() override {
    if (writing && fd >= 0) flushbuffer();
    return !failed;
  }

  bool sync() override {
    if (!flush()) return false;
    if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL) failed = true;
    return !failed;
  }

  bool close() override {
    if (fd < 0) return closed;
    bool ok = flush();
    if (::close(fd) != 0) ok = false;
    fd = -1;
    room = roomEnd = nullptr;
    if (writing) std::erase(writes->streams, this);
    closed = ok;
    return ok;
  }

 private:
  // Reads the next block and shows it as the read-ahead window.
  bool refill() {
    ahead = aheadEnd = nullptr;
    if (atend || fd < 0) return false;
    allocate();
    for (;;) {
      ssize_t n = ::read(fd, buf.get(), BufferSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) {
        atend = true;
        return false;
      }
      ahead = reinterpret_cast<const uint8_t*>(buf.get());
      aheadEnd = ahead + n;
      return true;
    }
  }
  // The bytes written and not yet flushed.
  size_t pending() const {
    return static_cast<size_t>(room - reinterpret_cast<const uint8_t*>(buf.get()));
  }
  // The buffer, left as it comes: a page of it costs only once a read or a
  // write reaches it, so a small file takes a page, not the whole buffer.
  void allocate() {
    if (!buf) buf.reset(new char[BufferSize]);
  }
  // Nothing pending: the whole buffer open to put, or none of it once the
  // stream has failed.
  void emptybuffer() {
    room = reinterpret_cast<uint8_t*>(buf.get());
    roomEnd = failed ? room : room + BufferSize;
  }
  // Writes the buffer out; a failure loses it and sets the error indicator.
  bool flushbuffer() {
    const size_t size = pending();
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd, buf.get() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        break;
      }
      done += static_cast<size_t>(n);
    }
    emptybuffer();
    return !failed;
  }

  int fd;
  int lockfd;
  bool writing;
  std::shared_ptr<OpenWrites> writes;
  std::unique_ptr<char[]> buf;
  bool atend = false;
  bool failed = false;
  bool closed = true;
};

bool issep(char c) { return c == '\\' || c == '/'; }

bool equalnocase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The entry of dir whose name matches name but for case; the first in byte
// order when several do.
std::optional<std::string> findnocase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (equalnocase(entry, name) && (!best || entry < *best)) best = entry;
  }
  closedir(d);
  return best;
}

bool samefile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int lockcreatedat(int dirfd, const std::string& name, int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? -1 : -2;
  struct stat mine, named;
  if (fstat(fd, &mine) != 0 || fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !samefile(mine, named))
    return -1;
  int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return held >= 0 ? held : -2;
}

bool removeunlockedat(int dirfd, const std::string& name) {
  struct stat named;
  if (fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_nlink != 1)
    return false;
  int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = ::openat(dirfd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened, again;
  bool removed =
      fstat(fd, &opened) == 0 && samefile(opened, named) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(dirfd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && samefile(again, opened) &&
      again.st_nlink == 1 && ::unlinkat(dirfd, name.c_str(), 0) == 0;
  ::close(fd);
  return removed;
}

std::unique_ptr<Stream> makelockedstream(int fd, int lockfd) {
  return std::make_unique<FileStream>(fd, true, std::make_shared<OpenWrites>(), lockfd);
}

namespace {

bool isdirectory(const std::string& path) {
  struct stat st;
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool canreaddirectory(const std::string& path) {
  DIR* d = opendir(path.empty() ? "." : path.c_str());
  if (!d) return false;
  errno = 0;
  while (readdir(d)) {
  }
  bool ok = errno == 0;
  closedir(d);
  return ok;
}

std::optional<char> driveletter(const std::string& name) {
  if (name.size() < 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
    return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
}

int openflags(OpenMode mode) {
  switch (mode) {
    case OpenMode::ReadBinary:
    case OpenMode::ReadText:
      return O_RDONLY;
    case OpenMode::WriteBinary:
    case OpenMode::WriteText:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::AppendText:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

class HostFiles : public Files {
 public:
  explicit HostFiles(EnvLookup env) : env(std::move(env)), writes(std::make_shared<OpenWrites>()) {}

  std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) override {
    auto path = resolve(name);
    if (!path) return nullptr;
    int flags = openflags(mode);
    bool reading = (flags & O_ACCMODE) == O_RDONLY;
    int fd = reading ? openforreading(*path) : ::open(path->c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return inmode(std::make_unique<FileStream>(fd, !reading, writes), mode);
  }

  bool exists(const std::string& name) override {
    auto path = resolve(name);
    if (!path) return false;
    int fd = openforreading(*path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  bool remove(const std::string& name) override {
    auto path = resolve(name);
    return path && ::unlink(path->c_str()) == 0;
  }

  bool rename(const std::string& from, const std::string& to) override {
    auto a = resolve(from), b = resolve(to);
    return a && b && ::rename(a->c_str(), b->c_str()) == 0;
  }

  std::optional<std::string> hostpath(const std::string& name) override { return resolve(name); }

  DriveState drivestate(const std::string& name) override {
    DriveState state;
    auto dir = drivedirectory(name, state);
    if (!dir) return state;
    struct statvfs vfs;
    return statvfs(dir->empty() ? "." : dir->c_str(), &vfs) == 0 ? DriveState::Ready
                                                                 : DriveState::CriticalError;
  }

  // Every write stream flushes on close as well; the reset flushes those
  // still open.
  void diskreset() override {
    for (Stream* s : writes->streams) s->flush();
  }

  bool readdirectory(const std::string& name) override {
    DriveState state;
    auto dir = drivedirectory(name, state);
    return dir && canreaddirectory(*dir);
  }

  PathStatus pathstatus(const std::string& path) override {
    PathStatus p;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return p;
    p.exists = true;
    p.symlink = S_ISLNK(st.st_mode);
    p.regular = S_ISREG(st.st_mode);
    p.directory = S_ISDIR(st.st_mode);
    p.mode = st.st_mode & 07777;
    p.owner = st.st_uid;
    p.group = st.st_gid;
    p.owned = st.st_uid == geteuid() || geteuid() == 0;
    // A directory's names change with write and search permission.
    p.writable =
        faccessat(AT_FDCWD, path.c_str(), p.directory ? W_OK | X_OK : W_OK, AT_EACCESS) == 0;
    return p;
  }

  std::optional<std::string> readsymlink(const std::string& path) override {
    std::vector<char> text(256);
    for (;;) {
      ssize_t n = readlink(path.c_str(), text.data(), text.size());
      if (n < 0) return std::nullopt;
      if (static_cast<size_t>(n) < text.size())
        return std::string(text.data(), static_cast<size_t>(n));
      text.resize(text.size() * 2);
    }
  }

  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                    bool& existed) override {
    existed = false;
    // O_EXCL refuses any name that exists, a symbolic link included, even
    // one that leads nowhere. A file that takes another's place starts
    // private and gets that file's permissions once its owner is set (a
    // change of owner would clear set-id bits).
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, like ? 0600 : 0666);
    if (fd < 0) {
      existed = errno == EEXIST;
      return nullptr;
    }
    const int lockfd = lockcreatedat(AT_FDCWD, path, fd);
    if (lockfd == -1) {
      // Another save removed it as stale before it was locked.
      ::close(fd);
      existed = true;
      return nullptr;
    }
    if (like) {
      if (fchown(fd, like->owner, like->group) != 0 &&
          fchown(fd, static_cast<uid_t>(-1), like->group) != 0) {
        // Neither owner nor group may be set: the file stays the user's.
      }
      if (fchmod(fd, like->mode) != 0) {
        ::unlink(path.c_str());
        ::close(fd);
        if (lockfd >= 0) ::close(lockfd);
        return nullptr;
      }
    }
    return std::make_unique<FileStream>(fd, true, writes, lockfd);
  }

  LinkResult linkpath(const std::string& from, const std::string& to) override {
    if (::link(from.c_str(), to.c_str()) == 0) return LinkResult::Linked;
    switch (errno) {
      case EEXIST:
        return LinkResult::Exists;
      // FAT file systems answer EPERM; EMLINK is a file at its link limit.
      case EPERM:
      case EOPNOTSUPP:
      case ENOSYS:
      case EMLINK:
        return LinkResult::Unsupported;
      default:
        return LinkResult::Failed;
    }
  }

  bool renamepath(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  LinkResult renamenew(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return LinkResult::Linked;
    switch (errno) {
      case EEXIST:
        return LinkResult::Exists;
      case EINVAL:
      case ENOSYS:
        return LinkResult::Unsupported;
      default:
        return LinkResult::Failed;
    }
  }

  bool removepath(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  std::vector<std::string> listnames(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
      std::string entry = e->d_name;
      if (entry != "." && entry != "..") names.push_back(std::move(entry));
    }
    closedir(d);
    return names;
  }

  // Opened without following a link or waiting, locked without waiting,
  // and removed only while the lock is ours and the name still the file's.
  bool removeunlocked(const std::string& path) override { return removeunlockedat(AT_FDCWD, path); }

  bool syncdirectory(const std::string& dir) override {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
  }

 private:
  // A descriptor to read the file from; -1 for a directory. A named pipe
  // without a writer must not hold the open, so it opens without waiting.
  static int openforreading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }

  std::optional<std::string> mapped(char letter) {
    auto dir = env(std::string("DLR_DRIVE_") + letter);
    if (!dir || dir->empty()) return std::nullopt;
    return dir;
  }

  // The host path of a name; none when its drive does not exist.
  std::optional<std::string> resolve(const std::string& name) {
    std::string_view rest = name;
    std::string start;
    if (auto letter = driveletter(name)) {
      rest.remove_prefix(2);
      if (auto dir = mapped(*letter))
        start = *dir;
      else if (*letter != 'C')
        return std::nullopt;
    }
    if (start.empty() && !rest.empty() && issep(rest[0])) start = "/";
    return matchcase(start, rest);
  }

  // Appends the components of rest to start, each one matched by case in
  // its directory when it does not exist exactly.
  static std::string matchcase(std::string out, std::string_view rest) {
    bool present = true;
    size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && issep(rest[i])) ++i;
      size_t j = i;
      while (j < rest.size() && !issep(rest[j])) ++j;
      if (j == i) break;
      std::string part(rest.substr(i, j - i));
      i = j;
      std::string path = join(out, part);
      struct stat st;
      if (present && part != "." && part != ".." && lstat(path.c_str(), &st) != 0) {
        if (auto found = findnocase(out, part))
          path = join(out, *found);
        else
          present = false;
      }
      out = path;
    }
    return out.empty() ? "." : out;
  }

  // The directory whose readiness stands for the drive of a name: a mapped
  // drive's own directory, else the one that holds the file (the current
  // directory when that does not exist).
  std::optional<std::string> drivedirectory(const std::string& name, DriveState& state) {
    if (auto letter = driveletter(name)) {
      if (auto dir = mapped(*letter)) {
        if (!isdirectory(*dir) || !canreaddirectory(*dir)) {
          state = DriveState::CriticalError;
          return std::nullopt;
        }
        return dir;
      }
      if (*letter != 'C') {
        state = DriveState::NoSuchDrive;
        return std::nullopt;
      }
    }
    auto path = resolve(name);
    std::string dir = path ? parentof(*path) : "";
    if (!isdirectory(dir)) dir = "";
    return dir;
  }

  EnvLookup env;
  std::shared_ptr<OpenWrites> writes;
};

}  // namespace

std::unique_ptr<Files> makehostfiles(EnvLookup env) {
  return std::make_unique<HostFiles>(std::move(env));
}

std::unique_ptr<Stream> makedescriptorstream(int fd, OpenMode mode) {
  const bool writing =
      mode == OpenMode::WriteBinary || mode == OpenMode::WriteText || mode == OpenMode::AppendText;
  return inmode(std::make_unique<FileStream>(fd, writing, std::make_shared<OpenWrites>()), mode);
}

}  // namespace dlr
