// A catalogue's sources file from hostile bytes: every line read back is
// written again as a line that reads back the same, and the lines tie to
// at most one disk each, numbered as it is.
#include <string>

#include "common/catalogue/sources.h"
#include "common/platform/memorystream.h"
#include "fuzz/fuzzinput.h"

/// Input: the sources file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryStream in(fuzz::wholeinput(data, size));
  SourcesFile file;
  if (!readsources(in, file).empty()) return 0;
  std::vector<DiskIdentity> disks;
  for (const DiskSource& s : file.lines) {
    const std::string line = sourceline(s);
    fuzz::check(line.find('\n') == std::string::npos, "a line is one line");
    std::string again;
    std::optional<DiskSource> back = parsesourceline(line, &again);
    fuzz::check(back.has_value(), "a line written reads back");
    fuzz::check(back && sourceline(*back) == line, "and writes again the same");
    fuzz::check(unescapefield(escapefield(s.path)) == s.path, "a path's bytes come back");
    if (disks.size() < 8) disks.push_back(s.identity);
  }
  const std::vector<std::optional<DiskSource>> found = matchsources(disks, file.lines);
  fuzz::check(found.size() == disks.size(), "a source for each disk or none");
  for (size_t d = 0; d < found.size(); ++d)
    if (found[d])
      fuzz::check(found[d]->disk == d && found[d]->identity == disks[d], "a line fits its disk");
  MemoryStream out;
  fuzz::check(writesources(file.lines, out), "the lines are written");
  MemoryStream reread(out.data);
  SourcesFile second;
  fuzz::check(readsources(reread, second).empty() && second.lines.size() == file.lines.size() &&
                  second.damaged.empty(),
              "the file written reads back whole");
  return 0;
}
