// The sources of a merge: the lines of both inputs' sources files, each
// tied to its disk as the inputs' disks were read, numbered as the merged
// catalogue numbers the disks.
#pragma once

#include <string>
#include <vector>

#include "common/catalogue/sources.h"
#include "common/platform/host.h"
#include "common/platform/replace.h"

namespace dlr {

/// One input of a merge: its name as typed and, when it has a sources
/// file (`kept`), its disks' identities.
struct JoinInput {
  std::string name;
  bool kept = false;
  std::vector<DiskIdentity> disks;
};

struct JoinedSources {
  /// Either input has a sources file: the merge writes one.
  bool any = false;
  /// The merged lines: the first input's disks keep their numbers, the
  /// second's follow them. Lines that fit no disk of their input are left
  /// out.
  std::vector<DiskSource> lines;
  /// What of the inputs' sources files could not be read, one line each.
  std::vector<std::string> messages;
};

/// Reads the inputs' sources files and merges their lines, the second's
/// disks numbered after the first's `firstDisks`.
JoinedSources joinsources(Files& files, const JoinInput& first, const JoinInput& second,
                          uint16_t firstDisks);

/// The merged catalogue's sources file, a new file as the catalogue is:
/// written beside its name, and given it whole or not at all.
class MergedSources {
 public:
  /// For the merged catalogue `output`.
  MergedSources(Files& files, const std::string& output);
  /// Writes the lines to the new file beside the name: Done, WriteFailed
  /// (nothing is left of it), or why it cannot be written (kept for
  /// finish to tell).
  ReplaceStatus write(const std::vector<DiskSource>& lines);
  /// Gives the written file its name: an empty text, or DLRJOIN's message
  /// ("Sources file X already exists; the merged catalogue has no
  /// sources").
  std::string finish();

 private:
  Replacement file;
  std::optional<std::string> name;
  ReplaceStatus begun = ReplaceStatus::CannotCreate;
};

}  // namespace dlr
