// The safe replacement of a file, and of a file that must be new, over the
// single file-system steps of Files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// The step at which a replacement stopped; Done when it did not.
enum class ReplaceStatus {
  Done,
  ReadOnly,       // the file exists and the user may not write it
  CannotCreate,   // no temporary file beside it (no such drive or directory,
                  // no permission or room), or the name is no regular file
  BackupBlocked,  // the old backup cannot be erased (a directory, read-only,
                  // or its directory's names cannot be changed)
  BackupFailed,   // the old file could not become the backup
  WriteFailed,    // a write, the final flush or the sync of the new file
  CloseFailed,    // the close, after every byte was written
  RenameFailed,   // the complete new file could not take the old one's name
  NameTaken,      // a file that must be new: the name is taken, or was taken
                  // while the file was written
};

/// Replaces a file so that it is never lost: the new bytes go to a
/// temporary file in the directory of the file replaced, reach the disk
/// (file and directory synced), and only then take the old file's name in
/// one rename. With a backup, a hard link of the old file is first renamed
/// over the old backup (kept under a second name until the new file
/// stands), so a complete file stands under each name at every instant
/// (without hard links the old file is renamed to the backup and the new
/// one to the name back to back). The new file keeps the old one's
/// permission bits, and its owner and group where the user may set them;
/// it is a new file, so other hard links of the old one keep the old bytes.
/// A symbolic link is followed: the file it names is replaced, the link
/// stays. The temporary file is held locked while it exists, and begin
/// removes the stale temporary files of the same name that nobody holds
/// (those a killed run left). A terminating signal while the temporary
/// file exists removes it; the renames defer signals until they are done.
/// Every failure leaves the file and the backup as they were and the
/// temporary file removed, before the caller can tell the user; nothing is
/// made that could not be removed again (in a folder with the sticky bit,
/// names of another user's files). No Console is needed: DLRNOTES,
/// configuration saves and DLRSCAN map the statuses to their own messages.
///
///   Replacement r(files);
///   if (r.begin(name, backup) == ReplaceStatus::Done) {
///     bool ok = write(r.stream());   // on false: r.abandon()
///     status = ok ? r.finish() : ReplaceStatus::WriteFailed;
///   }
class Replacement {
 public:
  /// `mode` is how the temporary file is written: WriteBinary, or
  /// WriteText for a report (LF written as CR LF).
  explicit Replacement(Files& files, OpenMode mode = OpenMode::WriteBinary)
      : files(files), mode(mode) {}
  ~Replacement() { abandon(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  /// Checks that the named file may be replaced (and, with a backup name,
  /// that an existing file can become that backup), then creates the
  /// temporary file. Done, or the refusal with nothing changed: ReadOnly,
  /// CannotCreate, BackupBlocked, BackupFailed. A backup is made only of a
  /// file that exists.
  ReplaceStatus begin(const std::string& name,
                      const std::optional<std::string>& backup = std::nullopt);
  /// For a file that must not exist yet (DLRJOIN's output): NameTaken when
  /// anything has the name (a dangling symbolic link counts), else as
  /// begin without a backup. finish then gives the complete file the name
  /// by a link, never by a plain rename: NameTaken when a file of that name
  /// appeared meanwhile, which stays as it is. The name holds the whole
  /// file or nothing.
  ReplaceStatus beginnew(const std::string& name);
  /// The temporary file, for the new bytes; only after begin gave Done.
  Stream& stream() { return *out; }
  /// True after begin when an old backup exists that finish replaces.
  bool replacesbackup() const { return backupexists; }
  /// Puts the written file in place: Done, or WriteFailed, CloseFailed,
  /// BackupFailed, RenameFailed, NameTaken with the file and the backup as
  /// they were (where there are no hard links, RenameFailed leaves the old
  /// file under its name and no backup).
  ReplaceStatus finish();
  /// Removes the temporary file of an unfinished replacement; nothing
  /// otherwise. The destructor does it too.
  void abandon();

 private:
  /// The checks and the temporary file that begin and beginnew share.
  ReplaceStatus start(const std::string& name, const std::optional<std::string>& backup,
                      bool fresh);
  ReplaceStatus failed(ReplaceStatus why);
  /// Removes the temporary files of path's name that nobody holds.
  void sweep();
  /// A second name, beside the file replaced, for the file `from`.
  LinkResult linkaside(const std::string& from, std::string& name);
  ReplaceStatus placewithbackup();
  ReplaceStatus placebyrenames();
  ReplaceStatus placenew();

  Files& files;
  OpenMode mode;
  std::unique_ptr<Stream> out;
  std::string path, temppath, backuppath;
  bool backupexists = false;
  bool fresh = false;  // beginnew: the name must be new
  PathStatus old;
};

/// True when the name is, or leads by symbolic links to, something that is
/// written in place rather than replaced: a device, a pipe or a socket
/// (/dev/null, /dev/lp0, a named pipe).
bool isdevice(Files& files, const std::string& name);

/// The host path of the file that a name which is a symbolic link finally
/// names (the place where its backup belongs; it need not exist); none
/// when the name is no link, its drive does not exist or the links loop.
std::optional<std::string> linkedfile(Files& files, const std::string& name);

}  // namespace dlr
