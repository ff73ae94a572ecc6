// The folder that files copied out of their disks go into (DLRFIND's
// --extract DIR): folders and new files made below it and nowhere else,
// never through a symbolic link found below it, never over a name that is
// taken, and each file whole or not at all.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/host.h"

namespace dlr {

enum class PlaceStatus {
  Done,
  Exists,        // the name is taken (by anything, a link too); nothing is written
  NotAFolder,    // a name on the way is a file or a symbolic link, not a folder
  CannotCreate,  // a folder or the file cannot be made: reason()
  WriteFailed,   // a write, the flush or the sync failed: nothing is left of the file
};

class ExtractFolder {
 public:
  virtual ~ExtractFolder() = default;
  /// Starts the new file `name` in the folder that the names `folders`
  /// lead to from the top (each made when missing): `out` is its stream.
  /// A name must be a single component: not empty, ".", "..", nor holding
  /// a "/" (CannotCreate). Done, or why not, with nothing left behind.
  virtual PlaceStatus begin(const std::vector<std::string>& folders, const std::string& name,
                            std::unique_ptr<Stream>& out) = 0;
  /// Syncs and closes the stream begin gave (or one around it), gives the
  /// file its modification time (local time; none leaves the time of the
  /// writing) and its name: Done, or WriteFailed, or Exists when the name
  /// was taken meanwhile, with nothing left of the file.
  virtual PlaceStatus finish(std::unique_ptr<Stream> out,
                             const std::optional<DateTime>& modified) = 0;
  /// Removes the file begun and not finished; nothing otherwise.
  virtual void abandon() = 0;
  /// The host's reason for the last CannotCreate or WriteFailed
  /// ("Permission denied").
  virtual std::string reason() const = 0;
};

/// The folder at the host path `dir`, made when it does not exist (its
/// parent must); null with *error set when it cannot be opened or made.
std::unique_ptr<ExtractFolder> openextractfolder(const std::string& dir, std::string* error);

}  // namespace dlr
