#include "dlrscan/image.h"

#include "dlrscan/fat.h"
#include "dlrscan/imd.h"
#include "dlrscan/iso.h"

namespace dlr {

ImageKind imagekind(ImageBytes& image) {
  if (isimdimage(image)) return ImageKind::ImageDisk;
  // Before the FAT: a CD-ROM image may begin with a partition table that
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
