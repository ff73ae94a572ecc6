// The FAT reader on hostile bytes: whatever the image holds, readfatimage
// ends with a reason or with records that keep every rule the catalogue
// needs, and those records take their place in a catalogue that is written
// and read back whole.
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/platform/fake_host.h"
#include "dlrscan/append.h"
#include "dlrscan/fat.h"
#include "fuzz/fuzzinput.h"

namespace dlr {
namespace {

// Small rooms, so that records past them are met as often as kept ones.
constexpr uint16_t Room = 300;

void checkrecords(const DiskContents& c) {
  fuzz::check(c.paths.size() <= Room && c.files.size() <= Room, "records kept within the room");
  fuzz::check(c.paths.size() <= c.numSubdirs && c.files.size() <= c.numFiles, "kept records are counted");
  fuzz::check(c.numMembers <= c.numFiles, "members are files");
  for (const std::string& p : c.paths) {
    fuzz::check(!p.empty() && p[0] == '\\' && p.size() <= MaxPathLength, "paths begin with \\ and fit a line");
    for (char ch : p) fuzz::check((ch & 0x7F) != '\n', "no line feed in a path");
  }
  for (size_t k = 0; k < c.files.size(); ++k) {
    const FileBlock& b = c.files[k].block;
    fuzz::check(b.name().size() <= 8 && b.ext().size() <= 3, "names fit their fields");
    if (b.isArcMember())
      fuzz::check(b.parent() < k && !c.files[b.parent()].block.isArcMember(), "a member follows its .ARC file");
    else
      fuzz::check(b.parent() <= c.paths.size() || !c.complete(), "a file's folder is kept");
  }
}

}  // namespace
}  // namespace dlr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryImage image(fuzz::wholeinput(data, size));
  DiskContents c(Room, Room);
  const std::string why = readfatimage(image, c);
  checkrecords(c);
  if (!why.empty() || !c.complete()) return 0;

  FakeHost host;
  Catalogue cat;
  fuzz::check(allocatecatalogue(cat, host, 0, 1, 0) == 1, "tables allocated");
  const LoadLimits most{2, Room + 1, Room};
  placedisk(cat, 0, diskrecordof(c, c.label.empty() ? "FUZZ" : c.label, 0x1021), c, CarriedTexts{}, most);
  MemoryStream out;
  fuzz::check(writecatalogue(cat, out), "the catalogue is written");
  Catalogue again;
  fuzz::check(allocatecatalogue(again, host, 2, Room + 1, Room) == 1, "tables allocated");
  MemoryStream in(out.data);
  fuzz::check(readcatalogue(again, in, "FUZZ.DIR", 1u << 30).end == LoadEnd::Done, "the written catalogue loads");
  fuzz::check(again.numSubdirs == c.paths.size() + 1 && again.numFiles == c.files.size(), "every record loads back");
  return 0;
}
