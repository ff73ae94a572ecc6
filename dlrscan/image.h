// The disk images DLRSCAN reads, told apart by their bytes: ImageDisk,
// ISO 9660, and raw sectors of a FAT12 or FAT16 disk.
#pragma once

#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

/// True when the bytes begin as a disk image of a kind read here (by
/// ImageDisk's header, an ISO 9660 volume descriptor, a FAT boot sector
/// or a partition table), whether or not it then reads whole.
bool isdiskimage(ImageBytes& image);

/// Reads the image by its kind: readimd, readiso, else readfatimage.
std::string readimage(ImageBytes& image, DiskContents& out);

}  // namespace dlr
