// The FAT reader on hostile bytes: whatever the image holds, readfatimage
// ends with a reason or with records that keep every rule the catalogue
// needs, and those records take their place in a catalogue that is written
// and read back whole.
#include "common/disks/fat.h"
#include "fuzz/diskcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  DiskContents c(fuzz::Room, fuzz::Room);
  fuzz::checkreader([](ImageBytes& image, DiskContents& out) { return readfatimage(image, out); },
                    data, size, c);
  return 0;
}
