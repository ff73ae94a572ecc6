/*
 * Builds a catalogue in memory by writing the header, then the disk, subdirectory and file
 * records, in the order the format reads them back. The contents follow from the index alone, so
 * tests can work out any record by arithmetic.
 */
#include "tests/support/bigcatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/catalogue/records.h"
#include "common/platform/host.h"
#include "common/platform/memorystream.h"

namespace dlr {

std::string bigcatalogue(uint16_t n, char diskletter) {
  MemoryStream out;
  DatabaseHeader h;
  h.numDisks = h.numSubdirs = h.numFiles = n;
  EXPECT_TRUE(writeheader(h, out));
  char text[16];
  for (uint16_t i = 0; i < n; ++i) {
    DiskRecord d;
    std::snprintf(text, sizeof text, "%c%05u", diskletter, i);
    d.name = padvolumename(text);
    // Since 7 and 1000 share no factor, each run of 1000 disks takes every value from 0 to 999
    // once, in scattered order.
    d.block.setFreeBytes(i * 7u % 1000);
    d.block.setDateIndexed(static_cast<uint16_t>(0x1021 + i % 300));
    d.block.setFileCount(1);
    EXPECT_TRUE(writedisk(d, out));
  }
  for (uint16_t i = 0; i < n; ++i) {
    SubdirRecord s;
    s.disk = i;
    std::snprintf(text, sizeof text, "\\S%05u", i);
    s.path = i == 0 ? std::string(RootPath) : text;
    EXPECT_TRUE(writesubdir(s, out));
  }
  for (uint16_t i = 0; i < n; ++i) {
    FileRecord f;
    std::snprintf(text, sizeof text, "F%05u", i % 1000);
    f.block.setName(text);
    f.block.setExt(i % 7 == 1 ? "ARC" : "TXT");
    f.block.setSize(n - i);
    f.block.setDate(static_cast<uint16_t>(0x1021 + i % 500));
    // The file before has i % 7 == 1 and so is an ARC: file 9 names file 8 as its archive and
    // takes subdirectory 8.
    if (i % 7 == 2) {
      f.block.setDisk(static_cast<uint16_t>((i - 1) | ArcMemberFlag));
      f.block.setParent(static_cast<uint16_t>(i - 1));
    } else {
      f.block.setDisk(i);
      f.block.setParent(i);
    }
    if (i % 3 == 0) f.comment = "Comment " + std::to_string(i);
    if (i % 5 == 0) f.category = "CAT" + std::to_string(i % 11);
    EXPECT_TRUE(writefile(f, out));
  }
  return out.data;
}

}  // namespace dlr
