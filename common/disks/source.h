// A source as DLRSCAN reads it, and as DLRFIND reads it again to take its
// files out: what it is, told by stat and by its bytes, read into its disk,
// or its disks for an archive of images.
#pragma once

#include <optional>
#include <string>

#include "common/catalogue/sources.h"
#include "common/disks/contents.h"
#include "common/platform/media.h"

namespace dlr {

/// Reads the source at the host path into `out`, each disk starting as a
/// copy of `blank`: a folder; a disk image (FAT12 or FAT16, ImageDisk, ISO
/// 9660, by its bytes) or a block device; an archive of images (a disk
/// each) or of plain files (one disk, read as a folder). `partition` is
/// the partition of a hard disk image to read (0: the first FAT one). An
/// empty text, or why the source cannot be catalogued (it then gives no
/// disk).
std::string readsource(Media& media, const std::string& path, const DiskContents& blank,
                       SourceDisks& out, unsigned partition = 0);

/// The sources line of disk `d`, read from the source at the host path
/// `path` (number and identity left for the caller): its absolute path
/// with every link resolved, the member, partition and kind it was read
/// as, the digest of its structure, and the size and modification time of
/// a file (none for a folder or a device). None when the path cannot be
/// made absolute.
std::optional<DiskSource> sourceof(Media& media, const std::string& path, const SourceDisk& d);

/// The last component of a host path ("/a/b/" gives "b").
std::string lastpart(const std::string& path);

}  // namespace dlr
