// The catalogue writer of the fixture tool: the records of a parsed
// description through the suite's own record writers, then the damage.
#include <algorithm>
#include <cstdio>

#include "common/catalogue/records.h"
#include "common/platform/files.h"
#include "common/platform/memorystream.h"
#include "tools/fixture.h"

namespace dlr {

namespace {

// An empty version counts as the later layout, so its file records carry category flags.
bool isrelease1(const FixtureDescription& d) { return !d.version.empty() && d.version[0] == '1'; }

// An override changes just the number in the header, and the records themselves are written as
// described. Without one the count is the list's size cut to 16 bits, so 65536 entries would be
// written as 0.
void writeheaderof(const FixtureDescription& d, Stream& out) {
  DatabaseHeader h;
  h.numDisks = d.numDisks.value_or(static_cast<uint16_t>(d.disks.size()));
  h.numSubdirs = d.numSubdirs.value_or(static_cast<uint16_t>(d.subdirs.size()));
  h.numFiles = d.numFiles.value_or(static_cast<uint16_t>(d.files.size()));
  // writeheader is handed the counts but not the two text lines, so it serves only a description
  // whose lines equal the suite's constants. For other lines the same layout is written by hand.
  if (d.magic == DatabaseMagic && d.version == DatabaseVersion) {
    writeheader(h, out);
    return;
  }
  writetextline(d.magic, out);
  writetextline(d.version, out);
  writeword(h.numDisks, out);
  writeword(h.numSubdirs, out);
  writeword(h.numFiles, out);
}

uint16_t countfiles(const FixtureDescription& d, size_t disk) {
  return static_cast<uint16_t>(
      std::count_if(d.files.begin(), d.files.end(), [&](const FixtureFile& f) {
        // Disk and subdirectory comments are records with an empty name and bit 15 clear. A
        // nameless record with bit 15 set still counts as a file.
        bool comment = f.name.empty() && !(f.disk & ArcMemberFlag);
        // The mask drops the member bit, so an ARC member counts towards the disk that holds its
        // archive.
        return !comment && (f.disk & DiskNumberMask) == disk;
      }));
}

uint16_t countsubdirs(const FixtureDescription& d, size_t disk) {
  // Record 0 is the root and is not counted. The list must therefore hold at least that entry,
  // which a default FixtureDescription does.
  return static_cast<uint16_t>(
      std::count_if(d.subdirs.begin() + 1, d.subdirs.end(),
                    [&](const FixtureSubdir& s) { return s.disk == disk; }));
}

void writediskof(const FixtureDescription& d, size_t k, Stream& out) {
  const FixtureDisk& disk = d.disks[k];
  DiskRecord r;
  r.name = disk.name;
  r.block.setTotalBytes(disk.totalBytes);
  r.block.setFreeBytes(disk.freeBytes);
  r.block.setFileCount(disk.fileCount.value_or(countfiles(d, k)));
  r.block.setSubdirCount(disk.subdirCount.value_or(countsubdirs(d, k)));
  r.block.setDateIndexed(disk.dateIndexed);
  r.block.setBootable(static_cast<char>(disk.bootable));
  writedisk(r, out);
}

// The name plus its terminator plus its tail must fit 9 bytes, and the extension likewise 4,
// because the copies below do not check. NOTES with a two-byte tail puts the tail at offsets 6 and
// 7 of the name field.
FileRecord recordof(const FixtureFile& f) {
  FileRecord r;
  std::copy(f.nameTail.begin(), f.nameTail.end(),
            r.block.bytes.begin() + FileBlock::NameAt + f.name.size() + 1);
  std::copy(f.extTail.begin(), f.extTail.end(),
            r.block.bytes.begin() + FileBlock::ExtAt + f.ext.size() + 1);
  r.block.setName(f.name);
  r.block.setExt(f.ext);
  r.block.setDate(f.date);
  r.block.setTime(f.time);
  r.block.setSize(f.size);
  r.block.setDisk(f.disk);
  r.block.setParent(f.parent);
  r.comment = f.comment;
  r.category = f.category;
  return r;
}

/// A presence flag as described (the text line follows whenever a text is
/// given, whatever the flag says).
void writepart(const std::optional<std::string>& text, std::optional<uint8_t> flag, Stream& out) {
  out.putbyte(flag.value_or(text ? FlagPresent : FlagAbsent));
  if (text) writetextline(*text, out);
}

void writefileof(const FixtureFile& f, bool release1, Stream& out) {
  FileRecord r = recordof(f);
  // writefile takes the record alone and so has no way to receive a flag that disagrees with its
  // text. Records with a given flag, and release-1 records, are put together from the block and
  // its parts.
  if (!release1 && !f.commentFlag && !f.categoryFlag) {
    writefile(r, out);
    return;
  }
  writeblock(r.block.bytes.data(), FileBlockSize, out);
  writepart(f.comment, f.commentFlag, out);
  // In the release-1 layout a category text is dropped together with its flag.
  if (!release1) writepart(f.category, f.categoryFlag, out);
}

}  // namespace

bool renderdescription(const FixtureDescription& d, std::string* bytes, std::string* error) {
  MemoryStream out;
  writeheaderof(d, out);
  for (size_t k = 0; k < d.disks.size(); ++k) writediskof(d, k, out);
  for (const FixtureSubdir& s : d.subdirs) writesubdir(SubdirRecord{s.disk, s.path}, out);
  std::vector<size_t> fileStart;
  for (const FixtureFile& f : d.files) {
    // The offset is noted before the record is written, so truncate file=K can count from the
    // record's first byte.
    fileStart.push_back(out.data.size());
    writefileof(f, isrelease1(d), out);
  }
  std::string data = std::move(out.data);
  // The trailer goes on before the damage below, so nofinallf looks at the trailer's last byte and
  // truncation can cut into the trailer.
  data += d.trailer;
  // On each failure *bytes is left as the caller had it.
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  if (d.dropFinalLineFeed) {
    // A last file without texts ends in a blank flag byte, not a line feed, so there is nothing to
    // drop.
    if (data.empty() || data.back() != '\n')
      return fail("nofinallf: the file does not end with a line feed");
    data.pop_back();
  }
  std::optional<size_t> cut = d.truncateAt;
  if (d.truncateFile) {
    if (*d.truncateFile >= fileStart.size())
      return fail("truncate: there is no file record " + std::to_string(*d.truncateFile));
    // When both forms of truncate are given, the file record decides the cut.
    cut = fileStart[*d.truncateFile] + d.truncateOffset;
  }
  if (cut) {
    // A cut equal to the size is allowed and changes nothing. A larger one has to be refused,
    // since resize would lengthen the file with zero bytes.
    if (*cut > data.size())
      return fail("truncate: the file has only " + std::to_string(data.size()) + " bytes");
    data.resize(*cut);
  }
  *bytes = std::move(data);
  return true;
}

std::string buildcatalogue(std::string_view description, std::string* error) {
  // Callers tell failure by a non-empty error, so text left from an earlier call must go first.
  if (error) error->clear();
  FixtureDescription d;
  std::string bytes;
  if (!parsedescription(description, &d, error) || !renderdescription(d, &bytes, error))
    return std::string();
  return bytes;
}

bool writefixturefile(const std::string& path, std::string_view bytes, std::string* error) {
  auto files = makehostfiles([](const std::string&) { return std::optional<std::string>(); });
  auto out = files->open(path, OpenMode::WriteBinary);
  if (!out) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = out->write(bytes.data(), bytes.size()) == bytes.size();
  // close stands first in the condition so that it runs even after a short write.
  ok = out->close() && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

// Unlike in writefixturefile, error must not be null. After a read failure *bytes holds what
// arrived before it.
bool readfixturefile(const std::string& path, std::string* bytes, std::string* error) {
  auto files = makehostfiles([](const std::string&) { return std::optional<std::string>(); });
  auto in = files->open(path, OpenMode::ReadBinary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  bytes->clear();
  char buf[4096];
  while (size_t n = in->read(buf, sizeof buf)) bytes->append(buf, n);
  // A read of zero bytes ends the loop at the end of the file and on failure alike, and this query
  // tells the two apart.
  const bool failed = in->error();
  in->close();
  if (failed) *error = "cannot read " + path;
  return !failed;
}

int runfixturetool(int argc, char** argv, const char* name, const char* usage,
                   std::string (*build)(std::string_view, std::string*)) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string input = argv[1], output = argv[2];
  if (input == "-") input = "/dev/stdin";
  if (output == "-") output = "/dev/stdout";

  std::string description, error;
  if (!readfixturefile(input, &description, &error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  std::string bytes = build(description, &error);
  // The output is not opened when the build failed, so an existing file keeps its contents.
  if (error.empty()) writefixturefile(output, bytes, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", name, argv[1], error.c_str());
    return 1;
  }
  return 0;
}

bool writecatalogue(const std::string& path, std::string_view description, std::string* error) {
  // The local string lets a failed build be noticed even when the caller passes a null error.
  std::string e;
  std::string bytes = buildcatalogue(description, &e);
  if (!e.empty()) {
    if (error) *error = e;
    return false;
  }
  return writefixturefile(path, bytes, error);
}

}  // namespace dlr
