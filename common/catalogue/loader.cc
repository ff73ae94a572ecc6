#include "common/catalogue/loader.h"

#include <cstdio>
#include <memory>

#include "common/console/completion.h"
#include "common/console/prompts.h"

namespace dlr {

namespace {

constexpr int NameAnswerSize = 60;

// printf into a message text.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[MessageBufferSize];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// One pass over an open database file into the catalogue.
class Load {
 public:
  Load(Catalogue& cat, Stream& in, const std::string& name, uint64_t memory)
      : cat(cat), in(in), name(name), memoryLeft(memory) {}
  /// Tables allocated for the file's counts once they passed the limits.
  Load(Catalogue& cat, Host& host, Stream& in, const std::string& name, const LoadLimits& limits)
      : cat(cat), in(in), name(name), memoryLeft(0), sizing(&host), limits(limits) {}

  LoadResult run();

 private:
  // Takes bytes out of the memory left for this load; false when too few
  // are left.
  bool take(size_t bytes);
  bool taketext(const std::optional<std::string>& text) { return !text || take(text->size() + 1); }
  LoadEnd readcounts();
  LoadEnd readrecords(bool release1);
  /// The read-error message and, from the second file on, the last good
  /// and first bad file.
  void tellreaderror();

  Catalogue& cat;
  Stream& in;
  const std::string& name;
  uint64_t memoryLeft;
  LoadResult result;
  DatabaseHeader header;
  // The disk being read, the last subdirectory stored, the file being read
  // (in its entry as far as it was read).
  int nv = -1, ns = -1, nf = -1;
  // The host whose memory the tables come from, when they are allocated
  // for the counts, and the limits the counts must keep.
  Host* sizing = nullptr;
  LoadLimits limits;
};

bool Load::take(size_t bytes) {
  if (bytes > memoryLeft) return false;
  memoryLeft -= bytes;
  return true;
}

LoadResult Load::run() {
  result.end = readcounts();
  if (result.end == LoadEnd::Done) result.end = readrecords(header.release1());
  switch (result.end) {
    case LoadEnd::Done:
      return std::move(result);
    case LoadEnd::ReadError:
      tellreaderror();
      break;
    case LoadEnd::OutOfCore:
      // The tables hold only part of the file: the catalogue is emptied as
      // after a read error, so no count reaches an entry that was not read.
      result.messages.push_back({std::string(LoadOutOfCoreText), 0});
      break;
    case LoadEnd::NotDatabase:
      result.messages.push_back({format("%s is not a DISKLORE database!", name.c_str()), 0});
      break;
    case LoadEnd::TooLarge:
      result.messages.push_back(
          {format("Database too large, has %d files, %d subdirectories, %d disks", header.numFiles,
                  header.numSubdirs, header.numDisks),
           MsgNoWait});
      result.messages.push_back(
          {"Configuration info must be changed to read this database.", MsgNoBeep});
      break;
  }
  emptycatalogue(cat);
  return std::move(result);
}

LoadEnd Load::readcounts() {
  switch (readheaderlines(header, in)) {
    case HeaderStatus::ReadError:
      return LoadEnd::ReadError;
    case HeaderStatus::NotDatabase:
      return LoadEnd::NotDatabase;
    case HeaderStatus::Ok:
      break;
  }
  // Every catalogue has its root, so a count of no subdirectories is a
  // damaged header, not an empty catalogue.
  if (!readheadercounts(header, in) || header.numSubdirs == 0) return LoadEnd::ReadError;
  if (!sizing) limits = {cat.maxDisks(), cat.maxSubdirs(), cat.maxFiles()};
  if (header.numDisks > limits.disks || header.numSubdirs > limits.subdirs ||
      header.numFiles > limits.files)
    return LoadEnd::TooLarge;
  if (sizing) {
    if (!allocatecatalogue(cat, *sizing, header.numDisks, header.numSubdirs, header.numFiles))
      return LoadEnd::OutOfCore;
    uint64_t memory = sizing->availablememory();
    if (memory < LoadBufferSize) return LoadEnd::OutOfCore;
    memoryLeft = memory - LoadBufferSize;
  }
  return LoadEnd::Done;
}

// The records are read into their entries. The counts are the header's
// from the start, so every text a record leaves, a damaged one's too, is
// one that emptycatalogue reaches.
LoadEnd Load::readrecords(bool release1) {
  cat.numDisks = header.numDisks;
  cat.numSubdirs = header.numSubdirs;
  cat.numFiles = header.numFiles;
  for (uint16_t i = 0; i < cat.numDisks; ++i) {
    nv = i;
    if (!readdisk(cat.disks[i], in)) return LoadEnd::ReadError;
  }
  for (uint16_t i = 0; i < cat.numSubdirs; ++i) {
    SubdirEntry& s = cat.subdirs[i];
    if (!readsubdir(s, in)) return LoadEnd::ReadError;
    if (!take(s.path.size() + 1)) return LoadEnd::OutOfCore;
    ns = i;
  }
  for (uint16_t i = 0; i < cat.numFiles; ++i) {
    nf = i;
    FileEntry& f = cat.files[i];
    if (!readfile(f, release1, in)) return LoadEnd::ReadError;
    if (!taketext(f.comment) || !taketext(f.category)) return LoadEnd::OutOfCore;
  }
  return LoadEnd::Done;
}

void Load::tellreaderror() {
  result.messages.push_back(
      {format("Error reading database, nv, ns, nf = %d, %d, %d.", nv, ns, nf), 0});
  if (nf < 1) return;
  const FileEntry& good = cat.files[static_cast<size_t>(nf - 1)];
  const FileBlock& bad = cat.files[static_cast<size_t>(nf)].block;
  std::string goodVolume = volumename(cat, good.disk() & DiskNumberMask);
  std::string badVolume = volumename(cat, bad.diskNumber());
  result.messages.push_back(
      {format("Last good, first bad: %.8s.%.3s on %.11s and %.8s.%.3s on %.11s",
              good.name().c_str(), good.ext().c_str(), goodVolume.c_str(), bad.name().c_str(),
              bad.ext().c_str(), badVolume.c_str()),
       MsgNoBeep});
}

}  // namespace

void getdlr(Console& con, Catalogue& cat, Loader& loader) {
  if (cat.unsaved && cat.numDisks > 0) {
    showmessage(con,
                "\nDatabase has not been saved, reading will destroy the in-core data.\n"
                "Do you want to do this (Y/N)? ",
                MsgNoWait);
    if (!askyesno(con, 0)) return;
  }

  std::string deflt = completename(cat.fileName, con.host.getenv("DLRIDIR"), DefaultDatabaseName);
  cat.fileName = deflt;
  if (!loader.databaseNameGiven) {
    outtext(con, "\nName of input file (default ", 1);
    outtext(con, deflt, 1);
    outtext(con, "), ", 1);
    outtext(con, abortHint, 1);
    outchar(con, ':', 1);
    newline(con, 1);
    std::optional<std::string> answer = getname(con, NameAnswerSize, 1);
    if (con.commandAborted) return;
    cat.fileName = completename(answer, std::nullopt, deflt);
  }
  loader.databaseNameGiven = false;
  const std::string& name = *cat.fileName;

  if (checkdriveready(con, loader.drivecheck, name)) return;
  std::unique_ptr<Stream> in = con.host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "File %s not found", name.c_str());
    showmessage(con, con.messageBuffer, 0);
    return;
  }

  // From here on the old catalogue is gone.
  freecatalogue(con, cat);
  uint64_t memory = con.host.availablememory();
  if (memory < LoadBufferSize) {
    emptycatalogue(cat);
    in->close();
    showmessage(con, std::string(LoadOutOfCoreText), 0);
    return;
  }
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "\nLoading from %s...", name.c_str());
  outtext(con, con.messageBuffer, 1);
  placecursor(con);
  LoadResult result = readcatalogue(cat, *in, name, memory - LoadBufferSize);
  if (result.end != LoadEnd::Done) {
    in->close();
    for (const LoadMessage& m : result.messages) showmessage(con, m.text, m.flags);
    return;
  }
  if (in->close())
    outtext(con, "\n\nReady", 1);
  else
    showmessage(con, "\nError closing file", 0);
  cat.unsaved = false;
  cat.loaded = true;
}

LoadResult readcatalogue(Catalogue& cat, Stream& in, const std::string& name, uint64_t memory) {
  return Load(cat, in, name, memory).run();
}

LoadResult readsizedcatalogue(Catalogue& cat, Host& host, Stream& in, const std::string& name,
                              const LoadLimits& limits) {
  return Load(cat, host, in, name, limits).run();
}

}  // namespace dlr
