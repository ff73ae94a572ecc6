#include "dlrjoin/merge.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "common/config/config.h"
#include "common/platform/replace.h"
#include "dlrjoin/sources.h"
#include "dlrjoin/volumenames.h"

namespace dlr {

namespace {

constexpr int FileNameAnswerSize = 60;
constexpr int CategoryAnswerSize = 65;
static_assert(NameTableWidth == VolumeNameLength + 1);
/// Disk numbers share their word with the .ARC member mark.
constexpr uint32_t MaxMergedDisks = 0x8000;
/// A stored count of 0xFFFF would read back as a damaged file.
constexpr uint32_t MaxMergedCount = 0xFFFE;
static_assert(MaxMergedDisks <= VolumeNameCheck::MaxNames);

void print(Console& con, std::string_view text) { outtext(con, text, 1); }

struct Input {
  std::unique_ptr<Stream> stream;
  DatabaseHeader header;
  /// The name as typed and the disks as read, for the sources.
  JoinInput sources;
};

/// The working storage of one run.
struct Join {
  explicit Join(Console& c) : con(c), output(c.host.files()) {}

  Console& con;
  Input first, second;
  /// The merged file, written beside its name and given it only whole.
  Replacement output;
  Stream* out = nullptr;  // output's stream once it is begun
  std::string outname;
  std::optional<std::string> category1, category2;
  VolumeNameCheck names;
};

/// Ends the run with status 1. What was written of the output goes first:
/// its name never holds a part of a merge.
int stop(Join& j, std::string_view message) {
  j.output.abandon();
  for (std::unique_ptr<Stream>* s : {&j.first.stream, &j.second.stream})
    if (*s) (*s)->close();
  print(j.con, message);
  return 1;
}

int readerror(Join& j) { return stop(j, "Error reading input file\n"); }

/// Asks for one input and reads its header; 0 to go on, else the status.
int openinput(Join& j, Input& in, std::string_view prompt) {
  print(j.con, prompt);
  std::optional<std::string> name = getname(j.con, FileNameAnswerSize, 1);
  if (!name) return stop(j, "Need a file name!\n");
  in.stream = j.con.host.files().open(*name, OpenMode::ReadBinary);
  if (!in.stream) return stop(j, "Can't open file\n");
  in.sources.name = *name;
  in.sources.kept = hassources(j.con.host.files(), *name);

  switch (readheaderlines(in.header, *in.stream)) {
    case HeaderStatus::ReadError:
      return readerror(j);
    case HeaderStatus::NotDatabase:
      return stop(j, "Not a DISKLORE database!\n");
    case HeaderStatus::Ok:
      break;
  }
  if (in.header.release1()) {
    print(j.con, "This is a release 1 database.  It must be loaded and resaved by\n");
    print(j.con, "any DISKLORE 2.xx or 3.xx version to convert it to a form which this\n");
    print(j.con, "routine can handle.\n");
    return stop(j, "Bad version\n");
  }
  // Without its root a file cannot be renumbered: ns1 + ns2 - 1 and the
  // parents of the second input would wrap.
  if (!readheadercounts(in.header, *in.stream) || in.header.numSubdirs == 0) return readerror(j);
  std::snprintf(j.con.messageBuffer, MessageBufferSize, "%d disks, %d subdirectories, %d files\n",
                in.header.numDisks, in.header.numSubdirs, in.header.numFiles);
  print(j.con, j.con.messageBuffer);
  return 0;
}

int openoutput(Join& j) {
  print(j.con, "Enter name for merged database: ");
  std::optional<std::string> name = getname(j.con, FileNameAnswerSize, 1);
  if (!name) return stop(j, "Need an output file name\n");
  if (j.con.host.files().exists(*name)) return stop(j, "File already exists\n");
  // The merge goes to a new file beside the name, which takes the name by a
  // link once it is whole and on the disk: nothing made meanwhile (or a
  // link that leads nowhere) is ever written over, and a full disk, an
  // error or a signal leaves nothing under the name.
  switch (j.output.beginnew(*name)) {
    case ReplaceStatus::Done:
      j.out = &j.output.stream();
      j.outname = *name;
      return 0;
    case ReplaceStatus::NameTaken:
      return stop(j, "File already exists\n");
    default:
      return stop(j, "Can't open output file\n");
  }
}

/// Before anything is written: a merged count beyond the largest table a
/// configuration allows makes a catalogue that no program can load.
void warnifunloadable(Join& j) {
  const DatabaseHeader &h1 = j.first.header, &h2 = j.second.header;
  const unsigned disks = h1.numDisks + h2.numDisks;
  const unsigned subdirs = h1.numSubdirs + h2.numSubdirs - 1u;
  const unsigned files = h1.numFiles + h2.numFiles;
  if (disks <= MaxLimit && subdirs <= MaxLimit && files <= MaxLimit) return;
  std::snprintf(j.con.messageBuffer, MessageBufferSize,
                "Warning: merged database has %u disks, %u subdirectories, %u files\n"
                "no DISKLORE program can load more than %u of each\n",
                disks, subdirs, files, unsigned{MaxLimit});
  print(j.con, j.con.messageBuffer);
}

std::optional<std::string> askcategory(Console& con, std::string_view prompt) {
  print(con, prompt);
  return getname(con, CategoryAnswerSize, 0);
}

RecordCopy copydisks(Join& j, Input& in) {
  DiskRecord d;
  return copydiskrecords(*in.stream, *j.out, in.header.numDisks, d,
                         [&](std::string_view name, const uint8_t* block) {
                           j.names.add(name);
                           if (in.sources.kept) in.sources.disks.push_back(identityof(name, block));
                         });
}

/// Names every volume name that occurs more than once, once each, in
/// sorted order.
void reportduplicates(Join& j) {
  const std::vector<char> table = j.names.duplicates(j.con);
  for (size_t at = 0; at < table.size(); at += NameTableWidth) {
    print(j.con, "Error: duplicate volume name ");
    j.con.host.display().text(&table[at]);  // catalogue bytes, shown as glyphs
    print(j.con, "\n");
  }
}

RecordCopy copysubdirs(Join& j, Input& in, bool second) {
  SubdirRecord s;
  uint32_t count = in.header.numSubdirs;
  if (second) {
    if (!readsubdir(s, *in.stream)) return RecordCopy::ReadError;  // its root: dropped
    --count;
  }
  const Renumbering r{j.first.header.numDisks, j.first.header.numSubdirs, j.first.header.numFiles};
  return copysubdirrecords(*in.stream, *j.out, count, s, [&](uint16_t disk) {
    return second ? renumbersubdirdisk(r, disk) : disk;
  });
}

RecordCopy copyfiles(Join& j, Input& in, const std::optional<std::string>& common, bool second) {
  const Renumbering r{j.first.header.numDisks, j.first.header.numSubdirs, j.first.header.numFiles};
  std::string line;
  if (!second)
    return copyfilerecords(*in.stream, *j.out, in.header.numFiles, line, common, nullptr);
  return copyfilerecords(*in.stream, *j.out, in.header.numFiles, line, common,
                         [&](FileBlock& block) { renumberfile(r, block); });
}

RecordCopy copyrecords(Join& j) {
  DatabaseHeader merged;
  const DatabaseHeader &h1 = j.first.header, &h2 = j.second.header;
  merged.numDisks = static_cast<uint16_t>(h1.numDisks + h2.numDisks);
  merged.numSubdirs = static_cast<uint16_t>(h1.numSubdirs + h2.numSubdirs - 1);
  merged.numFiles = static_cast<uint16_t>(h1.numFiles + h2.numFiles);
  if (!writeheader(merged, *j.out)) return RecordCopy::WriteError;

  RecordCopy c = copydisks(j, j.first);
  if (c == RecordCopy::Ok) c = copydisks(j, j.second);
  if (c != RecordCopy::Ok) return c;
  reportduplicates(j);
  c = copysubdirs(j, j.first, false);
  if (c == RecordCopy::Ok) c = copysubdirs(j, j.second, true);
  if (c == RecordCopy::Ok) c = copyfiles(j, j.first, j.category1, false);
  if (c == RecordCopy::Ok) c = copyfiles(j, j.second, j.category2, true);
  return c;
}

}  // namespace

uint16_t renumbersubdirdisk(const Renumbering& r, uint16_t disk) {
  return static_cast<uint16_t>(disk + r.nv1);
}

void renumberfile(const Renumbering& r, FileBlock& b) {
  const uint16_t disk = static_cast<uint16_t>(b.disk() + r.nv1);
  b.setDisk(disk);
  if (disk & ArcMemberFlag)
    b.setParent(static_cast<uint16_t>(b.parent() + r.nf1));
  else if (b.parent() != 0)
    b.setParent(static_cast<uint16_t>(b.parent() + r.ns1 - 1));
}

bool mergefits(const DatabaseHeader& first, const DatabaseHeader& second) {
  const uint32_t disks = uint32_t{first.numDisks} + second.numDisks;
  const uint32_t subdirs = uint32_t{first.numSubdirs} + second.numSubdirs;
  const uint32_t files = uint32_t{first.numFiles} + second.numFiles;
  return disks <= MaxMergedDisks && subdirs >= 1 && subdirs - 1 <= MaxMergedCount &&
         files <= MaxMergedCount;
}

namespace {

/// While it lives, an end of input is told before the program ends (the
/// answers of a script ran out): the name of the output holds nothing then.
struct InputEndNotice {
  explicit InputEndNotice(Console& con) : keyboard(con.host.keyboard()) {
    keyboard.atend = [&con] { print(con, "\ninput ended\n"); };
  }
  ~InputEndNotice() { keyboard.atend = nullptr; }
  InputEndNotice(const InputEndNotice&) = delete;
  InputEndNotice& operator=(const InputEndNotice&) = delete;

  Keyboard& keyboard;
};

}  // namespace

int runjoin(Console& con) {
  print(con, JoinTitle);
  print(con, "\n\nStandard version for most MS/PC-DOS machines\n");

  InputEndNotice notice(con);
  Join j(con);
  if (int status = openinput(j, j.first, "Enter name of first input database: ")) return status;
  if (int status = openinput(j, j.second, "Enter name of second input database: ")) return status;
  // Refused before anything is created: the sums would not fit the format.
  if (!mergefits(j.first.header, j.second.header)) return stop(j, "Merged database too large\n");

  const size_t entries = size_t{j.first.header.numDisks} + j.second.header.numDisks;
  if (!j.names.reserve(entries)) return stop(j, "Out of memory!\n");
  warnifunloadable(j);

  if (int status = openoutput(j)) return status;
  print(con, "\nYou may specify common categories to be assigned to all files from\n");
  print(con, "each database, or just hit return if you do not want to do this.\n");
  print(con, "In any case, existing categories will not be overwritten\n");
  j.category1 = askcategory(con, "Enter common category for first database: ");
  j.category2 = askcategory(con, "Enter common category for second database: ");

  switch (copyrecords(j)) {
    case RecordCopy::ReadError:
      return readerror(j);
    case RecordCopy::WriteError:
      return stop(j, "Error writing output file\n");
    case RecordCopy::Ok:
      break;
  }
  j.first.stream->close();
  j.second.stream->close();
  // The sources file is written whole beside its name before the catalogue
  // takes its own, so that a full disk leaves neither; nothing is said of
  // it unless it cannot be read or written.
  const JoinedSources sources =
      joinsources(con.host.files(), j.first.sources, j.second.sources, j.first.header.numDisks);
  for (const std::string& m : sources.messages) print(con, m + "\n");
  MergedSources merged(con.host.files(), j.outname);
  if (sources.any && merged.write(sources.lines) == ReplaceStatus::WriteFailed)
    return stop(j, "Error writing output file\n");
  // What the buffer still holds fails as a write, not as the close; a name
  // taken while the merge ran is never replaced.
  switch (j.output.finish()) {
    case ReplaceStatus::Done:
      break;
    case ReplaceStatus::WriteFailed:
      return stop(j, "Error writing output file\n");
    case ReplaceStatus::NameTaken:
      return stop(j, "File already exists\n");
    default:
      return stop(j, "Error closing output file\n");
  }
  if (sources.any) {
    if (std::string e = merged.finish(); !e.empty()) {
      print(con, e + "\n");
      return 1;
    }
  }
  print(con, "** Done **\n");
  return 0;
}

}  // namespace dlr
