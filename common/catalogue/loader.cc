#include "common/catalogue/loader.h"

#include <cstdio>
#include <memory>

#include "common/console/completion.h"
#include "common/console/prompts.h"

namespace dlr {

namespace {

constexpr size_t StreamBufferSize = 2048;
constexpr int NameAnswerSize = 60;

enum class LoadEnd { Done, ReadError, OutOfCore, Refused };

// One pass over an open database file into the catalogue.
class Load {
 public:
  Load(Console& con, Catalogue& cat, Stream& in) : con(con), cat(cat), in(in) {}

  LoadEnd run();
  /// Shows the read-error message and, from the second file on, the last
  /// good and first bad file.
  void reportreaderror();

 private:
  // Takes bytes out of the memory left for this load; false when too few
  // are left.
  bool take(size_t bytes);
  bool taketext(const std::optional<std::string>& text) { return !text || take(text->size() + 1); }
  LoadEnd readrecords(bool release1);

  Console& con;
  Catalogue& cat;
  Stream& in;
  uint64_t memoryLeft = 0;
  // The disk being read, the last subdirectory stored, the file being read.
  int nv = -1, ns = -1, nf = -1;
  // File nf as far as it was read.
  FileRecord current;
};

bool Load::take(size_t bytes) {
  if (bytes > memoryLeft) return false;
  memoryLeft -= bytes;
  return true;
}

LoadEnd Load::run() {
  memoryLeft = con.host.availablememory();
  if (!take(StreamBufferSize)) return LoadEnd::OutOfCore;
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "\nLoading from %s...", cat.fileName->c_str());
  outtext(con, con.messageBuffer, 1);
  placecursor(con);

  DatabaseHeader header;
  switch (readheaderlines(header, in)) {
    case HeaderStatus::ReadError:
      return LoadEnd::ReadError;
    case HeaderStatus::NotDatabase:
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "%s is not a DISKLORE database!",
                    cat.fileName->c_str());
      showmessage(con, con.messageBuffer, 0);
      return LoadEnd::Refused;
    case HeaderStatus::Ok:
      break;
  }
  // Every catalogue has its root, so a count of no subdirectories is a
  // damaged header, not an empty catalogue.
  if (!readheadercounts(header, in) || header.numSubdirs == 0) return LoadEnd::ReadError;
  if (header.numDisks > cat.maxDisks() || header.numSubdirs > cat.maxSubdirs() ||
      header.numFiles > cat.maxFiles()) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                  "Database too large, has %d files, %d subdirectories, %d disks", header.numFiles,
                  header.numSubdirs, header.numDisks);
    showmessage(con, con.messageBuffer, MsgNoWait);
    showmessage(con, "Configuration info must be changed to read this database.", MsgNoBeep);
    return LoadEnd::Refused;
  }
  cat.numDisks = header.numDisks;
  cat.numSubdirs = header.numSubdirs;
  cat.numFiles = header.numFiles;
  return readrecords(header.release1());
}

// Subdirectories and files are read aside and stored whole, so that no
// entry holds a text that the counts do not reach.
LoadEnd Load::readrecords(bool release1) {
  for (uint16_t i = 0; i < cat.numDisks; ++i) {
    nv = i;
    if (!readdisk(cat.disks[i], in)) return LoadEnd::ReadError;
  }
  for (uint16_t i = 0; i < cat.numSubdirs; ++i) {
    SubdirRecord s;
    if (!readsubdir(s, in)) return LoadEnd::ReadError;
    if (!take(s.path.size() + 1)) return LoadEnd::OutOfCore;
    ns = i;
    cat.subdirs[i] = SubdirEntry{std::move(s)};
  }
  for (uint16_t i = 0; i < cat.numFiles; ++i) {
    nf = i;
    current = FileRecord{};
    if (!readblock(current.block.bytes.data(), FileBlockSize, in)) return LoadEnd::ReadError;
    if (!readoptionaltext(current.comment, in)) return LoadEnd::ReadError;
    if (!taketext(current.comment)) return LoadEnd::OutOfCore;
    if (!release1) {
      if (!readoptionaltext(current.category, in)) return LoadEnd::ReadError;
      if (!taketext(current.category)) return LoadEnd::OutOfCore;
    }
    cat.files[i] = FileEntry{std::move(current)};
  }
  return LoadEnd::Done;
}

void Load::reportreaderror() {
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "Error reading database, nv, ns, nf = %d, %d, %d.",
                nv, ns, nf);
  showmessage(con, con.messageBuffer, 0);
  if (nf < 1) return;
  const FileEntry& good = cat.files[static_cast<size_t>(nf - 1)];
  std::string goodVolume = volumename(cat, good.disk() & DiskNumberMask);
  std::string badVolume = volumename(cat, current.block.diskNumber());
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                "Last good, first bad: %.8s.%.3s on %.11s and %.8s.%.3s on %.11s", good.name().c_str(),
                good.ext().c_str(), goodVolume.c_str(), current.block.name().c_str(),
                current.block.ext().c_str(), badVolume.c_str());
  showmessage(con, con.messageBuffer, MsgNoBeep);
}

int drivecheck(Console& con, const Loader& loader, const std::string& name) {
  if (loader.form == LoaderForm::Lister) return checkdriveready(con, loader.driveCheckOn, name);
  con.host.files().diskreset();
  return loader.readychk ? loader.readychk(con, name) : 0;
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

  if (drivecheck(con, loader, name)) return;
  std::unique_ptr<Stream> in = con.host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "File %s not found", name.c_str());
    showmessage(con, con.messageBuffer, 0);
    return;
  }

  // From here on the old catalogue is gone.
  freecatalogue(con, cat);
  Load load(con, cat, *in);
  switch (load.run()) {
    case LoadEnd::Done:
      if (in->close())
        outtext(con, "\n\nReady", 1);
      else
        showmessage(con, "\nError closing file", 0);
      cat.unsaved = false;
      cat.loaded = true;
      return;
    case LoadEnd::ReadError:
      load.reportreaderror();
      break;
    case LoadEnd::OutOfCore:
      // The tables hold only part of the file: the catalogue is emptied as
      // after a read error, so no count reaches an entry that was not read.
      in->close();
      showmessage(con, "Out of core in routine getdlr, quit and restart recommended", 0);
      break;
    case LoadEnd::Refused:
      break;
  }
  emptycatalogue(cat);
  in->close();
}

}  // namespace dlr
