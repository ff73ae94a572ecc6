/*
 * Joins the sources lines of two inputs into one list numbered for the merged catalogue, and
 * writes that list to a new file in two steps. write must come before finish: it keeps its status
 * in begun, and finish either gives the file its name or turns that status into a message. Trouble
 * with an input's sources file becomes a message and does not stop the join.
 */
#include "dlrjoin/sources.h"

#include "common/platform/replace.h"

namespace dlr {

namespace {

void addinput(Files& files, const JoinInput& in, size_t shift, JoinedSources& out) {
  if (!in.kept) return;
  CatalogueSources found = readcataloguesources(files, in.name);
  switch (found.state) {
    case CatalogueSources::State::None:
      return;
    case CatalogueSources::State::Unreadable:
      // An unreadable file still counts as having sources, so only a missing one leaves any as it
      // was.
      out.any = true;
      out.messages.push_back("Sources file " + found.name + ": " + found.why +
                             "; its sources are not merged");
      return;
    case CatalogueSources::State::Read:
      out.any = true;
      for (const SourcesFile::Damage& d : found.file.damaged)
        out.messages.push_back("Sources file " + found.name + ", line " + std::to_string(d.line) +
                               ": " + d.why + "; left out");
      break;
  }
  for (std::optional<DiskSource>& s : matchsources(in.disks, found.file.lines)) {
    if (!s) continue;
    // With 2 disks in the first input, the second's disk 1 becomes 3; the first input is passed a
    // shift of 0.
    s->disk = static_cast<uint16_t>(s->disk + shift);
    out.lines.push_back(std::move(*s));
  }
}

}  // namespace

JoinedSources joinsources(Files& files, const JoinInput& first, const JoinInput& second,
                          uint16_t firstDisks) {
  JoinedSources out;
  addinput(files, first, 0, out);
  addinput(files, second, firstDisks, out);
  return out;
}

MergedSources::MergedSources(Files& files, const std::string& output)
    : file(files), name(sourcesname(files, output)) {}

ReplaceStatus MergedSources::write(const std::vector<DiskSource>& lines) {
  // Without a name begun is still CannotCreate, and finish explains the case.
  if (!name) return begun;
  begun = file.beginnew(*name);
  if (begun != ReplaceStatus::Done) return begun;
  // The sync brings out late write errors while the file can still be abandoned.
  if (writesources(lines, file.stream()) && file.stream().sync()) return begun;
  file.abandon();
  return begun = ReplaceStatus::WriteFailed;
}

std::string MergedSources::finish() {
  const std::string unwritten = "; the merged catalogue has no sources";
  if (!name) return "No sources file for a catalogue named .SRC" + unwritten;
  ReplaceStatus status = begun == ReplaceStatus::Done ? file.finish() : begun;
  switch (status) {
    case ReplaceStatus::Done:
      return {};
    case ReplaceStatus::NameTaken:
      return "Sources file " + *name + " already exists" + unwritten;
    case ReplaceStatus::WriteFailed:
      return "Error writing sources file " + *name + unwritten;
    default:
      return "Can't open sources file " + *name + unwritten;
  }
}

}  // namespace dlr
