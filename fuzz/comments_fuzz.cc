// DLRNOTES's comment files on hostile text: the line reader, the name,
// extension and comment extraction for any columns, and the import into a
// small catalogue keep every rule of a comment whatever the lines hold.
#include <string>

#include "common/catalogue/catalogue.h"
#include "dlrnotes/import.h"
#include "dlrnotes/linereader.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

/// The catalogue the comments go to: names that occur twice, an empty
/// disk comment entry, an .ARC member, one file with texts already.
void fill(Host& host, Catalogue& cat) {
  struct Entry {
    const char *name, *ext;
    uint16_t disk, parent;
  } entries[] = {
      {"README", "TXT", 0, 0}, {"README", "TXT", 1, 1},   {"MAKEFILE", "", 0, 0}, {"", "", 0, 0},
      {"PAC", "ARC", 1, 0},    {"PAC", "EXE", 0x8001, 4}, {"A", "B", 0, 1},
  };
  fuzz::check(allocatecatalogue(cat, host, 2, 2, 16) == 1, "tables allocated");
  cat.numDisks = 2;
  cat.disks[0].name = padvolumename("WORK");
  cat.disks[1].name = padvolumename("GAMES");
  cat.numSubdirs = 2;
  cat.subdirs[1].path = "\\UTIL";
  for (const Entry& e : entries) {
    FileEntry& f = cat.files[cat.numFiles++];
    f.block.setName(e.name);
    f.block.setExt(e.ext);
    f.block.setDisk(e.disk);
    f.block.setParent(e.parent);
  }
  cat.files[1].comment = "old comment";
  cat.files[1].category = "OLD";
}

/// A column as the pass questions give it: from 0, or far beyond any line.
size_t column(uint8_t b, bool far) { return far ? size_t{0x7FFFFFF0} + b : b; }

void checkcomment(const std::string& c) {
  fuzz::check(!c.empty() && c.size() <= CommentLength, "a comment of 1 to 64 characters");
  for (char ch : c) fuzz::check(ch >= 32 && ch <= 126, "comments of printable characters");
  fuzz::check(c.front() != ' ' && c.back() != ' ', "comments without outer blanks");
}

}  // namespace
}  // namespace dlr

/// Input: four option bytes (format and switches, then the name, extension
/// and comment columns), then the comment file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  PassOptions opt;
  opt.fnext = flags & 1;
  opt.replace = flags & 2;
  if (flags & 4) opt.category = "FUZZ";
  opt.nameColumn = column(data[1], flags & 8);
  opt.extColumn = column(data[2], flags & 16);
  opt.commentColumn = column(data[3], flags & 32);
  MemoryFiles disk;
  disk.put("NOTES.TXT", fuzz::wholeinput(data + 4, size - 4));

  // The reader alone, line by line.
  std::unique_ptr<Stream> in = disk.open("NOTES.TXT", OpenMode::ReadText);
  std::string line;
  while (readcommentline(*in, line)) {
    fuzz::check(line.size() <= CommentLineLength, "lines of at most 254 characters");
    for (char c : line)
      fuzz::check(c != '\r' && c != '\n' && c != '\t' && (c & 0x80) == 0, "lines of 7-bit text");
    if (std::optional<CommentLine> parts = parsecommentline(line, opt)) {
      fuzz::check(parts->name.size() <= NameLength && parts->ext.size() <= ExtLength,
                  "names fit their fields");
      fuzz::check(
          parts->name.find(' ') == std::string::npos && parts->ext.find(' ') == std::string::npos,
          "names end at a blank");
      checkcomment(parts->comment);
    }
  }

  // The whole import.
  MemoryHost host;
  ScreenSettings settings;
  Console con(host, settings, ConsoleForm::Early);
  host.keys.script = std::string(8, ' ');
  Catalogue cat;
  fill(host, cat);
  SortKeys keys;
  NameIndex index;
  in = disk.open("NOTES.TXT", OpenMode::ReadText);
  PassCounts counts;
  try {
    buildnameindex(con, cat, keys, index);
    counts = importfile(con, cat, index, *in, opt);
  } catch (const FakeExit&) {
    fuzz::check(false, "an import waits for no key with memory to spare");
  }
  fuzz::check(counts.linesAdded <= counts.appeared && counts.appeared <= counts.inputLines,
              "counts in order");
  fuzz::check(counts.entries >= counts.linesAdded, "every line added reached an entry");
  for (uint16_t n = 0; n < cat.numFiles; ++n) {
    const FileEntry& f = cat.files[n];
    if (f.comment && !(n == 1 && *f.comment == "old comment")) checkcomment(*f.comment);
    if (f.category && *f.category != "OLD")
      fuzz::check(*f.category == "FUZZ", "only the common category given");
  }
  return 0;
}
