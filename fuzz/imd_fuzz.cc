// The ImageDisk reader on hostile bytes: it ends with a reason or with a
// disk whose records keep the catalogue's rules (checked as the FAT
// reader's are) and whose comment lines fit a catalogue line without a
// line end or a control character in them.
#include "common/disks/imd.h"
#include "fuzz/diskcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  DiskContents c(fuzz::Room, fuzz::Room);
  const std::string why = fuzz::checkreader(readimd, data, size, c);
  fuzz::check(why.empty() || c.comments.empty(), "a refused image gives no comment");
  for (const std::string& line : c.comments) {
    fuzz::check(!line.empty() && line.size() <= 254, "comment lines fit a catalogue line");
    for (char ch : line)
      fuzz::check(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F, "no control characters");
  }
  return 0;
}
