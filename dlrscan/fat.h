// The FAT12 and FAT16 file systems of disk images and block devices, read
// from their bytes.
//
// Sector 0 is the boot sector: a jump (0xEB or 0xE9), then the BIOS
// parameter block: bytes per sector u16 @11, sectors per cluster u8 @13,
// reserved sectors u16 @14, FATs u8 @16, root entries u16 @17, sectors
// u16 @19 (0: u32 @32), media u8 @21, sectors per FAT u16 @22; with 0x29
// @38 the volume label [11] @43. Then the FATs, the root directory (32-byte
// entries), and the clusters, numbered from 2. Under 4085 clusters a FAT
// entry is 12 bits, else 16 (65525 and more is FAT32, not read here).
// Disks of DOS 1 have no parameter block: their geometry follows from the
// image size and the media byte that starts the FAT. A hard disk image
// begins with a partition table instead (partitions.h); the partition asked
// for is read, else the first one, primary before logical, whose first
// sector is a FAT12 or FAT16 boot sector.
//
// Directory entry: name[8] ext[3] attributes @11, time u16 @22, date u16
// @24, first cluster u16 @26, size u32 @28. A first name byte 0 ends the
// directory, 0xE5 marks a deleted entry (0x05 stands for a real 0xE5);
// attributes 0x0F are a long-name piece, 0x08 the volume label, 0x10 a
// subdirectory.
#pragma once

#include <cstdint>
#include <string>

#include "common/platform/media.h"
#include "dlrscan/contents.h"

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
