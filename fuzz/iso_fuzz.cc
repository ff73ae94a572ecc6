// The ISO 9660 reader on hostile bytes: it ends (no directory loop holds it)
// with a reason or with a disk whose records keep the catalogue's rules
// (checked as the FAT reader's are), a volume name of at most 11
// characters, no free space and no boot flag.
#include "dlrscan/iso.h"
#include "fuzz/diskcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  DiskContents c(fuzz::Room, fuzz::Room);
  if (!fuzz::checkreader(readiso, data, size, c).empty()) return 0;
  fuzz::check(c.label.size() <= 11, "the volume name fits its field");
  fuzz::check(c.freeBytes == 0 && !c.bootable, "a CD-ROM has no free space and is not bootable");
  return 0;
}
