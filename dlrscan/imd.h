// ImageDisk (.IMD) images of floppy disks.
//
// An ASCII header ("IMD 1.18: 27/03/1988 14:05:10", CR LF, then the user's
// comment) ending in 0x1A, then the tracks to the end of the file, each:
//
//   mode u8         0-5, the data rate and FM or MFM
//   cylinder u8
//   head u8         0 or 1; 0x80 a cylinder map follows, 0x40 a head map
//   sectors u8      the count n
//   size u8         sector size 128 << size (0-6)
//   numbering [n]   each sector's number, in the order recorded
//   cylinders [n]   with 0x80: each sector's cylinder as its header says
//   heads [n]       with 0x40: each sector's head likewise
//   n records       a type byte, then for odd types the sector's bytes, for
//                   even types 2-8 one byte that fills the sector; 0 the
//                   sector could not be read (no data); 3-8 deleted data,
//                   data read with an error, or both
#pragma once

#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

/// True when the bytes begin as an ImageDisk image ("IMD ").
bool isimdimage(ImageBytes& image);

/// Builds the flat sector image (cylinders, then heads, then sectors by
/// their numbers) and reads its FAT file system into `out` as readfatimage
/// does. Sectors the image lacks read as zeros and are counted in a note,
/// as are sectors read with errors; the header's comment gives the disk
/// its comments. Returns an empty text, or why the image cannot be
/// catalogued: a damaged header, a damaged or cut short track, tracks of
/// different sector sizes, or what the FAT reader finds.
std::string readimd(ImageBytes& image, DiskContents& out);

}  // namespace dlr
