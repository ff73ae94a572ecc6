#include "dlrjoin/sources.h"

namespace dlr {

namespace {

void addinput(Files& files, const JoinInput& in, uint16_t shift, JoinedSources& out) {
  CatalogueSources found = readcataloguesources(files, in.name);
  switch (found.state) {
    case CatalogueSources::State::None:
      return;
    case CatalogueSources::State::Unreadable:
      out.any = true;
      out.messages.push_back("Sources file " + found.name + ": " + found.why + "; its sources are not merged");
      return;
    case CatalogueSources::State::Read:
      out.any = true;
      for (const SourcesFile::Damage& d : found.file.damaged)
        out.messages.push_back("Sources file " + found.name + ", line " + std::to_string(d.line) + ": " + d.why +
                               "; left out");
      break;
  }
  for (std::optional<DiskSource>& s : matchsources(in.disks, found.file.lines)) {
    if (!s) continue;
    s->disk = static_cast<uint16_t>(s->disk + shift);
    out.lines.push_back(std::move(*s));
  }
}

}  // namespace

JoinedSources joinsources(Files& files, const JoinInput& first, const JoinInput& second) {
  JoinedSources out;
  addinput(files, first, 0, out);
  addinput(files, second, static_cast<uint16_t>(first.disks.size()), out);
  return out;
}

std::string writejoinedsources(Files& files, const std::string& output, const std::vector<DiskSource>& lines) {
  const std::optional<std::string> name = sourcesname(files, output);
  if (!name) return "No sources file for a catalogue named .SRC; the merged sources are not written";
  bool existed = false;
  std::unique_ptr<Stream> out = createexclusive(files, *name, existed);
  if (!out) {
    if (existed) return "Sources file " + *name + " already exists; the merged sources are not written";
    return "Can't open sources file " + *name;
  }
  const bool written = writesources(lines, *out) && out->sync();
  if (out->close() && written) return {};
  files.remove(*name);
  return "Error writing sources file " + *name;
}

}  // namespace dlr
