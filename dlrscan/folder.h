// Folders as disks: a mounted medium, or a folder that stands for a disk.
#pragma once

#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

namespace dlr {

/// Reads the folder at the host path `dir` into `out` as a disk: every file
/// and subfolder below it, links followed, with DOS short names
/// (shortnames.h; the path of a subdirectory is made of them), the
/// modification times in local time clamped to the FAT range, and the
/// members of .ARC files. Names are taken in byte order within a folder; a
/// folder's files come before those of its subfolders. Other kinds (devices,
/// sockets) are left out with a note. An entry that cannot be read (a link
/// to nothing, a file whose bytes cannot be read, a subfolder that cannot
/// be listed) is left out with a note naming it and the host's reason, and
/// counted in out.leftOut; the rest is catalogued.
///
/// Size: the file system's figures when the folder is a mount point, else
/// the sum of its files' sizes and 0 free; figures and sizes past 4 GB are
/// 4294967295. Bootable when the root holds a DOS's two system files.
///
/// Returns an empty text, or why the folder cannot be catalogued: the
/// folder itself cannot be read, a folder inside itself, a path too long
/// for the catalogue.
std::string readfolder(Media& media, const std::string& dir, DiskContents& out);

}  // namespace dlr
