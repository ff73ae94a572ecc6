/*
 * Tells the format of a disk image from its bytes and passes it to the reader for that format.
 * imagekind tests the formats in a fixed order, since one image can bear the signs of two.
 * readimage takes the kind found and sends whatever is neither ImageDisk nor ISO 9660 to the FAT
 * reader.
 */
#include "dlrscan/image.h"

#include <algorithm>
#include <cstring>

#include "dlrscan/fat.h"
#include "dlrscan/imd.h"
#include "dlrscan/iso.h"

namespace dlr {

FirstSectorImage::FirstSectorImage(ImageBytes& image) : image(image) {
  const auto n = static_cast<size_t>(std::min<uint64_t>(image.size(), sizeof first));
  // A failed read leaves held at 0, so later reads go to the image itself.
  if (image.readat(0, first, n)) held = n;
}

bool FirstSectorImage::readat(uint64_t offset, void* buf, size_t n) {
  // Subtracting avoids an overflowing sum: 4 bytes at 510 exceed the 2 held.
  if (offset > held || n > held - offset) return image.readat(offset, buf, n);
  std::memcpy(buf, first + offset, n);
  return true;
}

ImageKind imagekind(ImageBytes& image) {
  uint8_t first[512];
  const auto n = static_cast<size_t>(std::min<uint64_t>(image.size(), sizeof first));
  if (!image.readat(0, first, n)) return ImageKind::None;
  if (isimdimage(image)) return ImageKind::ImageDisk;
  if (n == sizeof first && isfatbootsector(first)) return ImageKind::Fat;
  // Before a partition table: a CD-ROM image may begin with one that
  // points at a FAT boot image on it.
  if (isisoimage(image)) return ImageKind::Iso9660;
  if (isfatimage(image)) return ImageKind::Fat;
  return ImageKind::None;
}

std::string readimage(ImageBytes& image, ImageKind kind, DiskContents& out, unsigned partition) {
  const std::string none = " has no partitions (--partition is for hard disk images)";
  switch (kind) {
    case ImageKind::ImageDisk:
      return partition ? "an ImageDisk image" + none : readimd(image, out);
    case ImageKind::Iso9660:
      return partition ? "an ISO 9660 image" + none : readiso(image, out);
    case ImageKind::Fat:
    case ImageKind::None:
      break;
  }
  return readfatimage(image, out, partition);
}

}  // namespace dlr
