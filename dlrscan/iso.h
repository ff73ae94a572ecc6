// ISO 9660 CD-ROM images, read from their bytes.
//
// Sectors of 2048 bytes; from sector 16 the volume descriptors, each a type
// byte, "CD001" and version 1, up to the terminator (type 255). The primary
// one (type 1) holds the volume identifier [32] @40, the volume space size
// (logical blocks) u32 @80, the logical block size u16 @128 and the root's
// directory record @156. Numbers are recorded twice, little-endian first.
//
// Directory record: length u8 @0, extended attribute blocks u8 @1, extent
// (block) u32 @2, data length u32 @10, recorded date and time @18 (years
// since 1900, month, day, hour, minute, second, offset from GMT), flags @25
// (0x02 directory, 0x04 associated file, 0x80 more extents follow), name
// length u8 @32, name @33 ("NAME.EXT;1"; 0x00 and 0x01 are the folder itself
// and its parent). Records do not cross a sector; a zero length byte ends
// the sector's records.
#pragma once

#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

/// True when the bytes carry an ISO 9660 volume descriptor at sector 16.
bool isisoimage(ImageBytes& image);

/// Reads the primary volume's directory tree into `out`, as a folder is
/// read (short names for names that are no DOS names, a folder's files
/// before its subfolders, .ARC members): names without their version,
/// dates and times as recorded, the volume identifier (cut to 11
/// characters) as the label, the volume space as the total size, free 0,
/// never bootable. Returns an empty text, or why the image cannot be
/// catalogued: no primary volume descriptor, an image shorter than its
/// volume, a damaged directory record, a directory inside itself or two
/// that share their sectors, a path too long for the catalogue.
std::string readiso(ImageBytes& image, DiskContents& out);

}  // namespace dlr
