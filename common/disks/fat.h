// The FAT12 and FAT16 file systems of disk images and block devices, read
// from their bytes (their layout: fatlayout.h).
//
// Disks of DOS 1 have no parameter block: their geometry follows from the
// image size and the media byte that starts the FAT. A hard disk image
// begins with a partition table instead (partitions.h); the partition asked
// for is read, else the first one, primary before logical, whose first
// sector is a FAT12 or FAT16 boot sector.
#pragma once

#include <cstdint>
#include <string>

#include "common/disks/contents.h"
#include "common/platform/media.h"

namespace dlr {

/// Reads the disk's file system into `out`: label, total and free bytes
/// (clusters times the cluster size), every subdirectory and file (hidden
/// and system ones too; not the label, "." and "..", deleted entries) and
/// the members of its .ARC files. Subdirectories are numbered as the tree
/// is walked, each before the ones inside it, and a folder's files come
/// before those of its subdirectories. `partition` is the partition of a
/// hard disk image to read, as Linux numbers them (1-4 primary, 5 and up
/// logical); 0 for the first FAT12 or FAT16 one.
///
/// An image shorter than its file system is read when every cluster in use
/// is there, with a note; so are the other kinds of damage that leave the
/// records readable (a file without its first cluster, a chain shorter
/// than its file). Returns an empty text, or why the disk cannot be
/// catalogued: not a FAT12 or FAT16 disk (with the partition types of its
/// table), no such partition, a damaged boot sector, cut short where
/// something in use was, a damaged FAT (a chain that loops, leaves the
/// disk or meets a free or bad cluster, clusters of two files), a folder
/// inside itself, a path too long for the catalogue, or a read that failed.
///
/// Bootable: the boot sector ends in 0x55 0xAA and the root directory's
/// first two files are a DOS's system files, IBMBIO.COM and IBMDOS.COM or
/// IO.SYS and MSDOS.SYS, where FORMAT /S and SYS put them.
std::string readfatimage(ImageBytes& image, DiskContents& out, unsigned partition = 0);

/// True when the 512 bytes are a FAT boot sector with its BIOS parameter
/// block (FAT32 too).
bool isfatbootsector(const uint8_t* sector);

/// True when the image begins as the sectors of a disk: a FAT boot sector
/// (FAT32 included), a partition table, or a DOS 1 disk's size and FAT;
/// whether or not the rest then reads.
bool isfatimage(ImageBytes& image);

}  // namespace dlr
