// Archives of hostile bytes through libarchive and DLRSCAN's archive
// reader: it ends with a reason and no disk, or with disks whose records
// keep the catalogue's rules (checked as the FAT reader's are), each image
// member's disk named for its member.
#include <string>

#include "common/disks/archive.h"
#include "common/platform/archive.h"
#include "fuzz/diskcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryImage bytes(fuzz::wholeinput(data, size));
  std::unique_ptr<ArchiveReader> archive = openarchive(bytes);
  if (!archive) return 0;
  SourceDisks out;
  const std::string why =
      readarchive(*archive, "FUZZ.ZIP", DiskContents(fuzz::Room, fuzz::Room), out);
  fuzz::check(why.empty() || out.disks.empty(), "a refused archive gives no disk");
  for (const SourceDisk& d : out.disks) {
    fuzz::checkrecords(d.contents, fuzz::Room);
    fuzz::check(out.disks.size() == 1 || !d.member.empty(),
                "the disks of several members name them");
    if (d.contents.complete()) fuzz::checkplaced(d.contents, fuzz::Room);
  }
  return 0;
}
