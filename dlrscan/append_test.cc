/*
 * Checks that placing disks one after another keeps the records already there and stays within the
 * given limits, and that a tally finds a disk by name as a plain search would. The first test
 * builds small disks with diskof, places fifty of them, and compares the rendered catalogue with
 * lines worked out from the disks' own contents. The second runs the tally beside a list of names
 * through random changes.
 */
#include "dlrscan/append.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

/// Disk k of a run: k % 3 subdirectories, files in each and in the root,
/// and an .ARC file of two members.
DiskContents diskof(int k) {
  DiskContents c(1000, 1000);
  for (int s = 0; s < k % 3; ++s) c.addsubdir("\\D" + std::to_string(k) + "_" + std::to_string(s));
  // The remainder picks the root (0) or one of the subdirectories, which are numbered from 1: with
  // k = 5 there are two files, in directories 0 and 1.
  for (int f = 0; f < 1 + k % 4; ++f)
    c.addfile("F" + std::to_string(f), "TXT", 0x1021, 0, 10, f % (1 + k % 3));
  // The number addfile returns is what ties the two members to their archive.
  const uint32_t arc = c.addfile("P" + std::to_string(k), "ARC", 0x1021, 0, 100, k % 3);
  c.addmember(arc, ArcMember{"M1", "DAT", 0, 0, 5});
  c.addmember(arc, ArcMember{"M2", "DAT", 0, 0, 6});
  return c;
}

/// Each file of the catalogue as "DISK path\NAME.EXT", a member as
/// "DISK path\ARC.ARC|NAME.EXT".
std::vector<std::string> render(const Catalogue& cat) {
  std::vector<std::string> out;
  for (uint16_t n = 0; n < cat.numFiles; ++n) {
    const FileEntry& f = cat.files[n];
    const std::string path = filesubdir(cat, n) == 0 ? "" : std::string(subdirpathof(cat, n));
    std::string line = volumename(cat, filedisk(cat, n)) + " " + path + "\\";
    // A member's parent is the file number of its archive, not a subdirectory number.
    if (f.block.isArcMember())
      line += cat.files[f.parent()].name() + "." + cat.files[f.parent()].ext() + "|";
    out.push_back(line + f.name() + "." + f.ext());
  }
  return out;
}

TEST(Append, DisksGoAfterTheOthersInTablesThatGrowNoFurtherThanTheLimits) {
  MemoryHost host;
  Catalogue cat;
  readfixture(cat, host, catalogue("disk OLD\nsubdir \\OLD label=o\nfile A.TXT dir=o\n"), 3);
  const std::vector<std::string> old = render(cat);
  // The run ends with 51 disks, 51 subdirectories and 274 files, close enough to these limits that
  // growth by half has to be held back.
  const LoadLimits most{60, 80, 300};
  std::vector<std::string> want = old;
  for (int k = 0; k < 50; ++k) {
    const DiskContents c = diskof(k);
    const std::string volume = "V" + std::to_string(k);
    placedisk(cat, cat.numDisks, diskrecordof(c, volume, 0x1021), c, CarriedTexts{}, most);
    const std::string name = padvolumename(volume) + " ";
    for (const FileRecord& f : c.files) {
      const FileBlock& b = f.block;
      // A member's parent must not index the paths; its archive's parent does that below. Paths
      // leave out the root, hence the minus one.
      std::string path = b.isArcMember() || b.parent() == 0 ? "" : c.paths[b.parent() - 1];
      if (b.isArcMember()) {
        const FileBlock& arc = c.files[b.parent()].block;
        path = (arc.parent() == 0 ? "" : c.paths[arc.parent() - 1]) + "\\" + arc.name() + "." +
               arc.ext() + "|";
        want.push_back(name + path + b.name() + "." + b.ext());
      } else {
        want.push_back(name + path + "\\" + b.name() + "." + b.ext());
      }
    }
    ASSERT_LE(cat.disks.capacity(), most.disks);
    ASSERT_LE(cat.subdirs.capacity(), most.subdirs);
    ASSERT_LE(cat.files.capacity(), most.files);
  }
  EXPECT_EQ(cat.numDisks, 51);
  EXPECT_EQ(cat.numSubdirs, 2 + 49);  // the root, \OLD, and k % 3 a disk
  EXPECT_EQ(render(cat), want);
  for (uint16_t s = 2; s < cat.numSubdirs; ++s) EXPECT_EQ(cat.subdirs[s].path.substr(0, 2), "\\D");
}

TEST(Append, TheTallyFindsTheFirstDiskOfANameWhateverTheDisksWereCalled) {
  // Disks renamed and added at random among few names, against a search
  // of every disk.
  MemoryHost host;
  Catalogue cat;
  readfixture(cat, host, catalogue("disk A\ndisk B\ndisk A\n"), 10);
  Tally tally(cat);
  // Has to mirror the fixture's disks in order, the second A included.
  std::vector<std::string> names = {"A", "B", "A"};
  std::mt19937 rng(11);
  const char* pool[] = {"A", "B", "C", "D"};
  for (int step = 0; step < 400; ++step) {
    // A number equal to the size stands for a new disk, so the list also grows.
    const size_t d = rng() % (names.size() + 1);
    const std::string name = pool[rng() % 4];
    tally.set(d, name, 0, 0);
    if (d == names.size()) names.push_back(name);
    names[d] = name;
    for (const char* look : pool) {
      std::optional<size_t> first;
      for (size_t k = 0; k < names.size() && !first; ++k)
        if (names[k] == look) first = k;
      ASSERT_EQ(tally.find(look), first) << step << " " << look;
    }
  }
}

}  // namespace
}  // namespace dlr
