// Floppy images for the DLRSCAN benchmarks, written as descriptions for
// the image writer: folders, files and .ARC archives of stored members,
// filling most of the disk. The same number gives the same image.
#pragma once

#include <string>

namespace dlr {

/// The description of floppy n: `kb` KB (a size mkimage knows), labelled
/// DISKn, with about `files` files in `folders` folders, one file in ten an
/// archive of `members` members.
std::string benchfloppy(int n, unsigned kb, int files, int folders, int members);

/// A nearly full 1.44M floppy: 6 folders, 120 files, 12 of them archives
/// of 20 members.
std::string fullfloppy();

}  // namespace dlr
