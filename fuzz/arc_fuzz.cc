// The ARC reader on hostile bytes: the first byte says whether the file is
// named .ARC, the rest is the file. Members keep their fields' sizes, are
// counted once each, and a file of another name is an archive only when it
// begins as one.
#include <string>

#include "common/disks/arc.h"
#include "common/platform/media.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  if (size == 0) return 0;
  const bool named = data[0] & 1;
  const uint64_t room = data[0] >> 1;
  MemoryImage file(fuzz::wholeinput(data + 1, size - 1));
  ArcListing l = readarc(file, named, room);
  fuzz::check(l.members.size() <= room && l.members.size() <= l.count,
              "members kept within the room");
  fuzz::check(l.count <= file.size() / 25, "each member takes a header");
  for (const ArcMember& m : l.members)
    fuzz::check(m.name.size() <= 8 && m.ext.size() <= 3, "names fit their fields");
  fuzz::check((l.end == ArcEnd::Damaged) == !l.damage.empty(),
              "damage is told exactly when there is some");
  if (!named && l.end != ArcEnd::NotArchive)
    fuzz::check(file.size() >= 25 && file.data[0] == 0x1A,
                "an archive of another name begins with a whole header");

  DiskContents disk(5, room + 1);
  uint32_t arc =
      disk.addfile("X", named ? "ARC" : "DAT", 0, 0, static_cast<uint32_t>(file.size()), 0);
  fuzz::check(addmembers(disk, file, "\\X", named ? "ARC" : "DAT", arc).empty(),
              "no disk of so few records is too big");
  fuzz::check(disk.numMembers == (l.end == ArcEnd::NotArchive ? 0 : l.count),
              "every member counted once");
  return 0;
}
