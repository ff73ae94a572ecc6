// What the fuzz targets of DLRSCAN's readers check of a disk read from
// hostile bytes: records that keep every rule the catalogue needs, and, for
// a disk read whole, a place in a catalogue that is written and read back.
#pragma once

#include <algorithm>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/disks/contents.h"
#include "common/platform/memorystream.h"
#include "dlrscan/append.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr::fuzz {

/// Small rooms, so that records past them are met as often as kept ones.
constexpr uint16_t Room = 300;

/// Records kept within `room`, counted, with paths that fit a catalogue
/// line and members after their .ARC file.
inline void checkrecords(const DiskContents& c, size_t room) {
  check(c.paths.size() <= room && c.files.size() <= room, "records kept within the room");
  check(c.paths.size() <= c.numSubdirs && c.files.size() <= c.numFiles, "kept records are counted");
  check(c.numMembers <= c.numFiles, "members are files");
  for (const std::string& p : c.paths) {
    check(!p.empty() && p[0] == '\\' && p.size() <= MaxPathLength,
          "paths begin with \\ and fit a line");
    for (char ch : p) check((ch & 0x7F) != '\n', "no line feed in a path");
  }
  for (size_t k = 0; k < c.files.size(); ++k) {
    const FileBlock& b = c.files[k].block;
    check(b.name().size() <= 8 && b.ext().size() <= 3, "names fit their fields");
    if (b.isArcMember())
      check(b.parent() < k && !c.files[b.parent()].block.isArcMember(),
            "a member follows its .ARC file");
    else
      check(b.parent() <= c.paths.size() || !c.complete(), "a file's folder is kept");
  }
}

/// The disk, read whole, placed in a catalogue of its own that is written
/// and loads back with every record.
inline void checkplaced(const DiskContents& c, size_t room) {
  MemoryHost host;
  Catalogue cat;
  const auto tables = static_cast<uint16_t>(room);
  // Empty tables, so that placing grows them as a scan's run does.
  check(allocatecatalogue(cat, host, 0, 1, 0) == 1, "tables allocated");
  placedisk(cat, 0, diskrecordof(c, c.label.empty() ? "FUZZ" : c.label, 0x1021), c, CarriedTexts{},
            LoadLimits{2, static_cast<uint16_t>(tables + 1), tables});
  MemoryStream out;
  check(writecatalogue(cat, out), "the catalogue is written");
  Catalogue again;
  check(allocatecatalogue(again, host, 2, tables + 1, tables) == 1, "tables allocated");
  MemoryStream in(out.data);
  check(readcatalogue(again, in, "FUZZ.DIR", 1u << 30).end == LoadEnd::Done,
        "the written catalogue loads");
  check(again.numSubdirs == c.paths.size() + 1 && again.numFiles == c.files.size(),
        "every record loads back");
}

/// Reads every file's bytes as DLRFIND's extraction does, up to a
/// megabyte of each: read whole or failing cleanly.
class ReadingTaker : public FileTaker {
 public:
  void take(const DiskContents&, uint32_t, ImageBytes& bytes) override {
    std::string data(static_cast<size_t>(std::min<uint64_t>(bytes.size(), 1u << 20)), '\0');
    (void)bytes.readat(0, data.data(), data.size());
  }
};

/// The input read as a disk by `reader` into `c` (of Room records), every
/// file's bytes read, its records checked, and placed when read whole; the
/// reader's answer.
inline std::string checkreader(std::string (*reader)(ImageBytes&, DiskContents&),
                               const uint8_t* data, size_t size, DiskContents& c) {
  MemoryImage image(wholeinput(data, size));
  ReadingTaker taker;
  c.taker = &taker;
  const std::string why = reader(image, c);
  c.taker = nullptr;
  checkrecords(c, Room);
  if (why.empty() && c.complete()) checkplaced(c, Room);
  return why;
}

}  // namespace dlr::fuzz
