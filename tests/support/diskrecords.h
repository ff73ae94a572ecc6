// The records of one scanned disk as readable lines, for comparing what a
// reader found with what the tools were told to write.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/disks/contents.h"

namespace dlr {

/// The records of a disk as lines: "\PATH\NAME.EXT size date time", an
/// .ARC member as "\PATH\ARCFILE.ARC|NAME.EXT ...", a subdirectory as
/// "<DIR> \PATH".
inline std::vector<std::string> recordsof(const DiskContents& c) {
  std::vector<std::string> out;
  for (const std::string& p : c.paths) out.push_back("<DIR> " + p);
  auto nameof = [](const FileBlock& b) {
    return b.ext().empty() ? b.name() : b.name() + "." + b.ext();
  };
  std::vector<std::string> whole(c.files.size());
  for (size_t k = 0; k < c.files.size(); ++k) {
    const FileBlock& b = c.files[k].block;
    if (b.isArcMember())
      whole[k] = b.parent() < k ? whole[b.parent()] + "|" + nameof(b) : "<bad arc>|" + nameof(b);
    else
      whole[k] = (b.parent() && b.parent() <= c.paths.size() ? c.paths[b.parent() - 1] : "") +
                 "\\" + nameof(b);
    char when[40];
    std::snprintf(when, sizeof when, " %u %04d-%02d-%02d %02d:%02d:%02d", b.size(),
                  (b.date() >> 9) + 1980, (b.date() >> 5) & 15, b.date() & 31, b.time() >> 11,
                  (b.time() >> 5) & 63, (b.time() & 31) * 2);
    out.push_back(whole[k] + when);
  }
  return out;
}

}  // namespace dlr
