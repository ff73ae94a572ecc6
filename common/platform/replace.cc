// The safe replacement of a file, written once over the single file-system
// steps of Files, so that the real file layer and the tests' doubles go
// through the same sequence.
#include "common/platform/replace.h"

#include "common/platform/hostpaths.h"
#include "common/platform/tempfiles.h"
#include "common/platform/textstream.h"

namespace dlr {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int MaxLinkDepth = 40;
// Names tried for a temporary file before giving up.
constexpr int NameTries = 100;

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

// A directory of "" is the current one.
PathStatus directorystatus(Files& files, const std::string& dir) {
  return files.pathstatus(dir.empty() ? "." : dir);
}

// In a folder with the sticky bit only the owner of a file or of the
// folder may remove or replace the file's names: true when the user is
// neither.
bool sticky(const PathStatus& file, const PathStatus& folder) {
  return (folder.mode & 01000) && !file.owned && !folder.owned;
}

}  // namespace

ReplaceStatus Replacement::begin(const std::string& name,
                                 const std::optional<std::string>& backup) {
  return start(name, backup, false);
}

ReplaceStatus Replacement::beginnew(const std::string& name) {
  return start(name, std::nullopt, true);
}

ReplaceStatus Replacement::start(const std::string& name, const std::optional<std::string>& backup,
                                 bool isnew) {
  abandon();
  backuppath.clear();
  backupexists = false;
  fresh = isnew;
  std::optional<std::string> host = files.hostpath(name);
  if (!host) return ReplaceStatus::CannotCreate;
  if (fresh) {
    // Taken by anything, a symbolic link that leads nowhere included.
    if (files.pathstatus(*host).exists) return ReplaceStatus::NameTaken;
    path = *host;
  } else {
    std::optional<std::string> real = followlinks(files, *host);
    if (!real) return ReplaceStatus::CannotCreate;
    path = *real;
  }
  old = fresh ? PathStatus{} : files.pathstatus(path);
  if (old.exists && !old.regular) return ReplaceStatus::CannotCreate;
  if (old.exists && readonly(old)) return ReplaceStatus::ReadOnly;
  const PathStatus dir = directorystatus(files, parentof(path));
  if (!dir.directory) return ReplaceStatus::CannotCreate;

  // Every name made beside the file must be one the user can remove again:
  // a second name of the old file (or of the old backup) in a folder with
  // the sticky bit is not, unless the file is theirs.
  if (old.exists && sticky(old, dir))
    return backup ? ReplaceStatus::BackupFailed : ReplaceStatus::ReadOnly;
  if (backup && old.exists) {
    std::optional<std::string> bak = files.hostpath(*backup);
    if (!bak || *bak == path) return ReplaceStatus::BackupFailed;
    const PathStatus bakdir = directorystatus(files, parentof(*bak));
    const PathStatus was = files.pathstatus(*bak);
    if (was.exists && (was.directory || readonly(was) || !bakdir.writable || sticky(was, bakdir) ||
                       sticky(was, dir)))
      return ReplaceStatus::BackupBlocked;
    if (!bakdir.directory || !bakdir.writable || !dir.writable) return ReplaceStatus::BackupFailed;
    backuppath = *bak;
    backupexists = was.exists;
  }

  sweep();
  for (int tries = 0; tries < NameTries && !out; ++tries) {
    const std::string candidate = tempnamefor(path);
    bool existed = false;
    // No signal between the create and the note that removes the file.
    DeferredSignals deferred;
    out = files.createnew(candidate, old.exists ? &old : nullptr, existed);
    if (out) {
      temppath = candidate;
      holdtempfile(temppath);
      out = inmode(std::move(out), mode);
    } else if (!existed) {
      break;
    }
  }
  return out ? ReplaceStatus::Done : ReplaceStatus::CannotCreate;
}

void Replacement::sweep() {
  const std::string dir = parentof(path);
  const std::string base = path.substr(dir.empty() ? 0 : path.rfind('/') + 1);
  for (const std::string& entry : files.listnames(dir.empty() ? "." : dir))
    if (istempname(entry, base)) files.removeunlocked(join(dir, entry));
}

ReplaceStatus Replacement::finish() {
  if (!out) return ReplaceStatus::CannotCreate;
  if (!out->sync()) return failed(ReplaceStatus::WriteFailed);
  if (!out->close())
    return failed(out->error() ? ReplaceStatus::WriteFailed : ReplaceStatus::CloseFailed);

  // The closed stream still holds the file's lock until it goes, so that
  // no other save takes the file for a stale one before it has its name.
  DeferredSignals deferred;
  ReplaceStatus placed = ReplaceStatus::Done;
  if (fresh)
    placed = placenew();
  else if (!backuppath.empty())
    placed = placewithbackup();
  else if (!files.renamepath(temppath, path))
    placed = ReplaceStatus::RenameFailed;
  if (placed != ReplaceStatus::Done) return failed(placed);
  releasetempfile(temppath);
  temppath.clear();
  out.reset();
  // The new name stands whether or not this reaches the disk at once;
  // telling the user could undo nothing.
  const std::string dir = parentof(path);
  files.syncdirectory(dir.empty() ? "." : dir);
  return ReplaceStatus::Done;
}

// A link gives the file its name only while nothing has it; the temporary
// name goes once the file stands under its own. Where there are no links,
// a rename that refuses to replace does the same in one step.
ReplaceStatus Replacement::placenew() {
  LinkResult linked = files.linkpath(temppath, path);
  if (linked == LinkResult::Linked) {
    // Should this fail, the file is whole under its name all the same; the
    // second name is only a name more.
    files.removepath(temppath);
    return ReplaceStatus::Done;
  }
  if (linked == LinkResult::Unsupported) linked = files.renamenew(temppath, path);
  switch (linked) {
    case LinkResult::Linked:
      return ReplaceStatus::Done;
    case LinkResult::Exists:
      return ReplaceStatus::NameTaken;
    case LinkResult::Unsupported:
    case LinkResult::Failed:
      break;
  }
  return ReplaceStatus::RenameFailed;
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
  if (out) out->close();
  if (!temppath.empty()) {
    // Removed while still locked: nobody else takes it meanwhile.
    DeferredSignals deferred;
    files.removepath(temppath);
    releasetempfile(temppath);
    temppath.clear();
  }
  out.reset();
}

bool isdevice(Files& files, const std::string& name) {
  std::optional<std::string> host = files.hostpath(name);
  std::optional<std::string> real = host ? followlinks(files, *host) : std::nullopt;
  if (!real) return false;
  const PathStatus st = files.pathstatus(*real);
  return st.exists && !st.regular && !st.directory && !st.symlink;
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
