// The safe replacement of a file, written once over the single file-system
// steps of Files, so that the real file layer and the tests' doubles go
// through the same sequence.
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include "common/platform/host.h"
#include "common/platform/hostpaths.h"
#include "common/platform/tempfiles.h"

namespace dlr {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int MaxLinkDepth = 40;
// Names tried for a temporary file before giving up.
constexpr int NameTries = 100;
constexpr size_t SuffixLength = 6;

// The path a chain of symbolic links ends at (the path itself when it is no
// link); none for a loop.
std::optional<std::string> followlinks(Files& files, std::string path) {
  for (int depth = 0; depth < MaxLinkDepth; ++depth) {
    if (!files.pathstatus(path).symlink) return path;
    std::optional<std::string> to = files.readsymlink(path);
    if (!to || to->empty()) return std::nullopt;
    path = (*to)[0] == '/' ? *to : join(parentof(path), *to);
  }
  return std::nullopt;
}

// A file whose write bits are all clear is read-only even for root, as the
// DOS read-only attribute was.
bool readonly(const PathStatus& st) { return !st.writable || (st.mode & 0222) == 0; }

// A name for a temporary file beside path that nobody is likely to take:
// path.XXXXXX, the six characters random.
std::string tempnamefor(const std::string& path) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[SuffixLength];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long x = static_cast<unsigned long long>(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                           static_cast<unsigned long long>(getpid());
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(x >> 56);
      x = x * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  std::string name = path + ".";
  for (unsigned char b : bytes) name += Letters[b % (sizeof Letters - 1)];
  return name;
}

// A directory of "" is the current one.
PathStatus directorystatus(Files& files, const std::string& dir) {
  return files.pathstatus(dir.empty() ? "." : dir);
}

}  // namespace

ReplaceStatus Replacement::begin(const std::string& name, const std::optional<std::string>& backup) {
  abandon();
  backuppath.clear();
  backupexists = false;
  std::optional<std::string> host = files.hostpath(name);
  if (!host) return ReplaceStatus::CannotCreate;
  std::optional<std::string> real = followlinks(files, *host);
  if (!real) return ReplaceStatus::CannotCreate;
  path = *real;
  old = files.pathstatus(path);
  if (old.exists && !old.regular) return ReplaceStatus::CannotCreate;
  if (old.exists && readonly(old)) return ReplaceStatus::ReadOnly;
  const PathStatus dir = directorystatus(files, parentof(path));
  if (!dir.directory) return ReplaceStatus::CannotCreate;

  if (backup && old.exists) {
    std::optional<std::string> bak = files.hostpath(*backup);
    if (!bak || *bak == path) return ReplaceStatus::BackupFailed;
    const PathStatus bakdir = directorystatus(files, parentof(*bak));
    const PathStatus was = files.pathstatus(*bak);
    if (was.exists && (was.directory || readonly(was) || !bakdir.writable)) return ReplaceStatus::BackupBlocked;
    if (!bakdir.directory || !bakdir.writable || !dir.writable) return ReplaceStatus::BackupFailed;
    backuppath = *bak;
    backupexists = was.exists;
  }

  for (int tries = 0; tries < NameTries && !out; ++tries) {
    const std::string candidate = tempnamefor(path);
    bool existed = false;
    // No signal between the create and the note that removes the file.
    DeferredSignals deferred;
    out = files.createnew(candidate, old.exists ? &old : nullptr, existed);
    if (out) {
      temppath = candidate;
      holdtempfile(temppath);
    } else if (!existed) {
      break;
    }
  }
  return out ? ReplaceStatus::Done : ReplaceStatus::CannotCreate;
}

ReplaceStatus Replacement::finish() {
  if (!out) return ReplaceStatus::CannotCreate;
  if (!out->sync()) return failed(ReplaceStatus::WriteFailed);
  if (!out->close()) return failed(out->error() ? ReplaceStatus::WriteFailed : ReplaceStatus::CloseFailed);
  out.reset();

  DeferredSignals deferred;
  if (!backuppath.empty()) {
    ReplaceStatus placed = placewithbackup();
    if (placed != ReplaceStatus::Done) return failed(placed);
  } else if (!files.renamepath(temppath, path)) {
    return failed(ReplaceStatus::RenameFailed);
  }
  releasetempfile(temppath);
  temppath.clear();
  // The new name stands whether or not this reaches the disk at once;
  // telling the user could undo nothing.
  const std::string dir = parentof(path);
  files.syncdirectory(dir.empty() ? "." : dir);
  return ReplaceStatus::Done;
}

LinkResult Replacement::linkaside(const std::string& from, std::string& name) {
  LinkResult linked = LinkResult::Exists;
  for (int tries = 0; tries < NameTries && linked == LinkResult::Exists; ++tries) {
    name = tempnamefor(path);
    linked = files.linkpath(from, name);
  }
  if (linked != LinkResult::Linked) name.clear();
  return linked;
}

// Hard links keep every name whole at every step, and let each step be
// undone: the old backup is kept under a second name until the new file
// stands, and the old file gets a second name that is renamed over the
// backup.
ReplaceStatus Replacement::placewithbackup() {
  std::string keep, second;
  LinkResult linked = backupexists ? linkaside(backuppath, keep) : LinkResult::Linked;
  if (linked == LinkResult::Linked) linked = linkaside(path, second);
  if (linked != LinkResult::Linked && !keep.empty()) files.removepath(keep);
  if (linked == LinkResult::Unsupported) return placebyrenames();
  if (linked != LinkResult::Linked) return ReplaceStatus::BackupFailed;
  if (!files.renamepath(second, backuppath)) {
    files.removepath(second);
    if (!keep.empty()) files.removepath(keep);
    return ReplaceStatus::BackupFailed;
  }
  if (!files.renamepath(temppath, path)) {
    if (!keep.empty())
      files.renamepath(keep, backuppath);
    else
      files.removepath(backuppath);
    return ReplaceStatus::RenameFailed;
  }
  if (!keep.empty()) files.removepath(keep);
  return ReplaceStatus::Done;
}

// Without links the name is free for a moment, between these two renames,
// with no signal between them, and a failure of the second can give the
// old file its name back but not bring back the old backup.
ReplaceStatus Replacement::placebyrenames() {
  if (!files.renamepath(path, backuppath)) return ReplaceStatus::BackupFailed;
  if (!files.renamepath(temppath, path)) {
    files.renamepath(backuppath, path);
    return ReplaceStatus::RenameFailed;
  }
  return ReplaceStatus::Done;
}

ReplaceStatus Replacement::failed(ReplaceStatus why) {
  abandon();
  return why;
}

void Replacement::abandon() {
  if (out) {
    out->close();
    out.reset();
  }
  if (temppath.empty()) return;
  DeferredSignals deferred;
  files.removepath(temppath);
  releasetempfile(temppath);
  temppath.clear();
}

std::unique_ptr<Stream> createexclusive(Files& files, const std::string& name, bool& existed) {
  existed = false;
  std::optional<std::string> host = files.hostpath(name);
  if (!host) return nullptr;
  return files.createnew(*host, nullptr, existed);
}

std::optional<std::string> linkedfile(Files& files, const std::string& name) {
  std::optional<std::string> host = files.hostpath(name);
  if (!host || !files.pathstatus(*host).symlink) return std::nullopt;
  std::optional<std::string> real = followlinks(files, *host);
  // A relative path that looks like a drive letter ("a:x/CAT.DIR") would be
  // read as one.
  if (real && real->size() >= 2 && (*real)[1] == ':') return "./" + *real;
  return real;
}

}  // namespace dlr
