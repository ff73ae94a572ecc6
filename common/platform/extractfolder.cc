// The folder files are copied out into, on the host: every step from a
// descriptor of the folder before it, so that nothing a name below the top
// leads to (a symbolic link, a folder renamed meanwhile) can take a write
// elsewhere.
#include "common/platform/extractfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/platform/hostpaths.h"
#include "common/platform/system.h"
#include "common/platform/tempfiles.h"

namespace dlr {

namespace {

constexpr int NameTries = 100;

bool component(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::optional<time_t> secondsof(const DateTime& t) {
  tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  parts.tm_isdst = -1;
  const time_t s = mktime(&parts);
  if (s == static_cast<time_t>(-1)) return std::nullopt;
  return s;
}

// A descriptor held, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset(int to = -1) {
    if (fd >= 0) ::close(fd);
    fd = to;
  }
  int get() const { return fd; }

 private:
  int fd;
};

class HostExtractFolder : public ExtractFolder {
 public:
  HostExtractFolder(int top, std::string path) : top(top), toppath(std::move(path)) {}
  ~HostExtractFolder() override { abandon(); }

  PlaceStatus begin(const std::vector<std::string>& folders, const std::string& name,
                    std::unique_ptr<Stream>& out) override {
    abandon();
    why.clear();
    std::string path = toppath;
    dir.reset(fcntl(top.get(), F_DUPFD_CLOEXEC, 0));
    if (dir.get() < 0) return failed(PlaceStatus::CannotCreate, std::strerror(errno));
    for (const std::string& f : folders) {
      if (!component(f)) return failed(PlaceStatus::CannotCreate, "not a name for a folder: " + f);
      if (mkdirat(dir.get(), f.c_str(), 0777) != 0 && errno != EEXIST)
        return failed(PlaceStatus::CannotCreate, join(path, f) + ": " + std::strerror(errno));
      path = join(path, f);
      const int next =
          openat(dir.get(), f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        if (errno == ELOOP || errno == ENOTDIR) return failed(PlaceStatus::NotAFolder, path);
        return failed(PlaceStatus::CannotCreate, path + ": " + std::strerror(errno));
      }
      dir.reset(next);
    }
    if (!component(name))
      return failed(PlaceStatus::CannotCreate, "not a name for a file: " + name);
    struct stat st;
    if (fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return failed(PlaceStatus::Exists, "");
    sweep(name);
    for (int tries = 0; tries < NameTries; ++tries) {
      const std::string candidate = tempnamefor(name);
      // No signal between the create and the note that removes the file.
      DeferredSignals deferred;
      const int fd = openat(dir.get(), candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0)
        return failed(PlaceStatus::CannotCreate, join(path, name) + ": " + std::strerror(errno));
      const int lockfd = lockcreatedat(dir.get(), candidate, fd);
      if (lockfd == -1) {  // taken away as stale by another run before it was locked
        ::close(fd);
        continue;
      }
      temp = candidate;
      temppath = join(path, temp);
      target = name;
      holdtempfile(temppath);
      out = makelockedstream(fd, lockfd);
      return PlaceStatus::Done;
    }
    return failed(PlaceStatus::CannotCreate, join(path, name) + ": no temporary name is free");
  }

  PlaceStatus finish(std::unique_ptr<Stream> out,
                     const std::optional<DateTime>& modified) override {
    if (temp.empty() || !out) return PlaceStatus::CannotCreate;
    // The stream keeps the file's lock until it goes, after the file has
    // its name.
    const bool synced = out->sync();
    if (!out->close() || !synced)
      return failed(PlaceStatus::WriteFailed, "write error (full disk?)");
    if (modified)
      if (std::optional<time_t> s = secondsof(*modified)) {
        const timespec times[2] = {{0, UTIME_OMIT}, {*s, 0}};
        utimensat(dir.get(), temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
      }
    DeferredSignals deferred;
    if (linkat(dir.get(), temp.c_str(), dir.get(), target.c_str(), 0) != 0) {
      const int err = errno;
      if (err == EEXIST) return failed(PlaceStatus::Exists, "");
      if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK)
        return failed(PlaceStatus::CannotCreate, std::strerror(err));
      // A file system without hard links (FAT): a rename that refuses a
      // name that is taken.
      if (renameat2(dir.get(), temp.c_str(), dir.get(), target.c_str(), RENAME_NOREPLACE) != 0) {
        const int rerr = errno;
        return failed(rerr == EEXIST ? PlaceStatus::Exists : PlaceStatus::CannotCreate,
                      std::strerror(rerr));
      }
    } else {
      unlinkat(dir.get(), temp.c_str(), 0);
    }
    released();
    fsync(dir.get());
    dir.reset();
    return PlaceStatus::Done;
  }

  void abandon() override {
    if (temp.empty()) return;
    DeferredSignals deferred;
    unlinkat(dir.get(), temp.c_str(), 0);
    released();
  }

  std::string reason() const override { return why; }

 private:
  PlaceStatus failed(PlaceStatus status, std::string reason) {
    abandon();
    dir.reset();
    why = std::move(reason);
    return status;
  }
  void released() {
    releasetempfile(temppath);
    temp.clear();
    temppath.clear();
  }
  // Removes the temporary files of the name that a run killed before it
  // could left, and that nobody holds.
  void sweep(const std::string& name) {
    const int fd = fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
      if (fd >= 0) ::close(fd);
      return;
    }
    while (dirent* e = readdir(d))
      if (istempname(e->d_name, name)) removeunlockedat(dir.get(), e->d_name);
    closedir(d);
  }

  Descriptor top, dir;
  std::string toppath;
  std::string temp, temppath, target;
  std::string why;
};

}  // namespace

std::unique_ptr<ExtractFolder> openextractfolder(const std::string& dir, std::string* error) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && mkdir(dir.c_str(), 0777) == 0)
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<HostExtractFolder>(fd, dir);
}

}  // namespace dlr
