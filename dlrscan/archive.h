// Archives as sources: an archive of disk images gives a disk for each
// image it holds; an archive of plain files (a zipped folder) is one disk,
// read as a folder is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/archive.h"
#include "dlrscan/contents.h"

namespace dlr {

/// The most of one member that is read into memory.
constexpr uint64_t MostMemberBytes = 64u << 20;

/// Reads the archive `name` (a host file name, for the names of its disks)
/// to its end. Every member that is a disk image (by imagekind, and at
/// least 160K or named .IMG, .IMA, .DSK, .VFD, .FLP, .IMD, .ISO, .360,
/// .720 or .144) becomes a disk in member order, its base the member's name without its
/// extension; the other members are passed over and counted, and a member
/// larger than MostMemberBytes that begins as an image is left out with
/// "unpack it first". When no member is an image the archive is one disk:
/// its files and folders with their dates, short names as a folder's, the
/// members of its .ARC files, its size the sum of its files' sizes, free
/// 0; its base the archive's name without its extensions (".tar.gz").
/// One compressed file (archive.single()) is one image, or refused.
/// Each disk starts as a copy of `blank` (its rooms, whether members are
/// listed); `partition` is that of hard disk images (readimage). Returns
/// an empty text, or why the archive cannot be catalogued (damaged, cut
/// short, empty): then it gives no disk at all.
std::string readarchive(ArchiveReader& archive, const std::string& name, const DiskContents& blank,
                        SourceDisks& out, unsigned partition = 0);

/// The host name without the extension after its last dot (".IMG"), a
/// dot at its start not counting.
std::string withoutextension(const std::string& name);

}  // namespace dlr
