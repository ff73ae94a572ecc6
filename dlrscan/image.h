// The disk images DLRSCAN reads, told apart by their bytes: ImageDisk,
// ISO 9660, and raw sectors of a FAT12 or FAT16 disk.
#pragma once

#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

enum class ImageKind { None, ImageDisk, Iso9660, Fat };

/// An image whose first sector is read once and kept, so that telling its
/// kind and reading it share that read.
class FirstSectorImage : public ImageBytes {
 public:
  explicit FirstSectorImage(ImageBytes& image);
  uint64_t size() const override { return image.size(); }
  bool readat(uint64_t offset, void* buf, size_t n) override;
  std::string error() const override { return image.error(); }

 private:
  ImageBytes& image;
  char first[512];
  size_t held = 0;
};

/// What the bytes begin as: ImageDisk's header, an ISO 9660 volume
/// descriptor, a FAT boot sector or a partition table (whether or not the
/// rest then reads), else None.
ImageKind imagekind(ImageBytes& image);

/// Reads the image as the kind it is: readimd, readiso, else readfatimage
/// (for None too, which then says why the bytes are no FAT disk), at
/// `partition` of a hard disk image (0: the first FAT one; refused for the
/// images of floppies and CD-ROMs).
std::string readimage(ImageBytes& image, ImageKind kind, DiskContents& out, unsigned partition = 0);

}  // namespace dlr
