/*
 * Writes random but repeatable catalogue descriptions and comment files as text. The shape's seed
 * starts one generator that is passed by reference through the helpers, so the order of the draws
 * is part of the result: one draw added or moved changes what follows it. Pool names depend on
 * their index alone, which lets a comment file name files of a catalogue built from other draws.
 * Records and subdirectories are first spread over the disks, then each disk is written in turn.
 */
#include "bench/catalogues.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "tools/fixture.h"

namespace dlr {

namespace {

constexpr std::array<std::string_view, 16> Syllables{
    "BA", "KO", "RE", "MI", "TU", "SA", "LE", "DO", "PI", "NU", "GA", "VE", "RO", "CHI", "ST", "X"};
constexpr std::array<std::string_view, 12> Extensions{"COM", "EXE", "TXT", "DOC", "BAS", "DAT",
                                                      "C",   "H",   "BAT", "SYS", "",    "PAS"};
constexpr std::array<std::string_view, 8> VolumePrefixes{"WORK", "GAMES", "UTIL", "BACKUP",
                                                         "DOCS", "SRC",   "MISC", "ARCHIVE"};
constexpr std::array<std::string_view, 12> Words{"letters", "game",    "copy of", "old",
                                                 "club",    "library", "version", "backup",
                                                 "source",  "manual",  "demo",    "fixed"};
constexpr std::array<std::string_view, 4> Categories{"Games", "Utilities", "Business",
                                                     "Word Processing"};
constexpr std::array<uint32_t, 4> DiskSizes{362496, 737280, 1213952, 1457664};

/// splitmix64: a small generator whose sequence is fixed by its seed.
struct Random {
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 without dividing by zero, and the generator does not
  // advance.
  uint32_t below(uint64_t n) { return n ? static_cast<uint32_t>(next() % n) : 0; }
  bool oneIn(uint32_t n) { return below(n) == 0; }

  uint64_t state;
};

/// File names come from a pool of a third as many names as files, so that
/// a name recurs on several disks; name k of the pool is the same in every
/// catalogue and comment file.
size_t poolsize(const BenchShape& s) { return s.files / 3u + 1; }

// The index seeds a generator of its own, so a name can be worked out again at any time without
// storing the pool. Two indexes may still give the same name.
std::string poolname(size_t k) {
  Random r(k * 7919 + 17);
  std::string name;
  size_t want = 3 + r.below(6);
  while (name.size() < want) name += Syllables[r.below(Syllables.size())];
  // The last syllable can overshoot the wanted 3 to 8 letters: seven letters and CHI make ten, cut
  // here to eight.
  return name.substr(0, 8);
}

std::string_view poolext(size_t k) {
  return Extensions[Random(k * 104729 + 3).below(Extensions.size())];
}

// Draws 2 to 9 words. The longest have 7 characters, so the text stays within 9 * 7 + 8 = 71.
std::string commenttext(Random& r) {
  std::string text;
  size_t words = 2 + r.below(8);
  for (size_t i = 0; i < words; ++i) {
    if (i) text += ' ';
    text += Words[r.below(Words.size())];
  }
  return text;
}

// Packs a DOS date: years since 1980 from bit 9, month from bit 5, day below. 15 March 1986 is 6
// << 9 | 3 << 5 | 15 = 3183. Days stop at 28 so that every month has them.
uint16_t randomdate(Random& r) {
  unsigned year = 3 + r.below(6), month = 1 + r.below(12), day = 1 + r.below(28);
  return static_cast<uint16_t>(year << 9 | month << 5 | day);
}

// Packs a DOS time, whose seconds are held in steps of two: 12:30:10 is 12 << 11 | 30 << 5 | 5 =
// 25541.
uint16_t randomtime(Random& r) {
  unsigned hour = r.below(24), minute = r.below(60), half = r.below(30);
  return static_cast<uint16_t>(hour << 11 | minute << 5 | half);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

/// The settings every file line has: dates, size, maybe texts.
std::string filesettings(Random& r) {
  uint16_t date = randomdate(r), time = randomtime(r);
  uint32_t size = r.below(400000);
  std::string s = " date=" + std::to_string(date) + " time=" + std::to_string(time) +
                  " size=" + std::to_string(size);
  if (r.oneIn(4)) s += " comment=" + quoted(commenttext(r));
  if (r.oneIn(8)) s += " category=" + quoted(Categories[r.below(Categories.size())]);
  return s;
}

/// How many of `items` fall on each of `bins`, drawn at random.
std::vector<uint32_t> spread(Random& r, size_t items, size_t bins) {
  std::vector<uint32_t> count(bins, 0);
  // With no bins the items are dropped, since below(0) would give index 0 into an empty vector.
  if (bins == 0) return count;
  for (size_t i = 0; i < items; ++i) ++count[r.below(bins)];
  return count;
}

}  // namespace

BenchShape benchshape(uint16_t n, uint32_t seed) {
  BenchShape s;
  s.disks = n;
  s.files = n;
  // The division rounds down: 16379 files get 2047 subdirectories, and fewer than 8 get none.
  s.subdirs = static_cast<uint16_t>(n / 8);
  s.seed = seed;
  return s;
}

std::string benchdescription(const BenchShape& shape) {
  Random r(shape.seed);
  const size_t pool = poolsize(shape);
  std::vector<uint32_t> slots = spread(r, shape.files, shape.disks);
  std::vector<uint32_t> dirs = spread(r, shape.subdirs, shape.disks);
  std::string out;
  // Both label numbers run on from disk to disk, so no label is used twice in a description.
  uint32_t nextSubdir = 1, nextArc = 0;
  for (size_t d = 0; d < shape.disks; ++d) {
    // Labels of this disk's subdirectories only, so that its files and directory comments never
    // point into another disk.
    std::vector<uint32_t> mine;
    std::string subdirLines, fileLines;
    for (uint32_t k = 0; k < dirs[d]; ++k) {
      uint32_t s = nextSubdir++;
      mine.push_back(s);
      std::string path = "\\" + poolname(s % pool);
      if (r.oneIn(3)) path += "\\" + poolname(s * 31 + 7);
      subdirLines += "subdir " + path + " label=s" + std::to_string(s) + "\n";
    }
    // Two files in three of a disk with subdirectories are in one of them.
    auto anydir = [&]() -> std::string {
      if (mine.empty() || r.oneIn(3)) return {};
      return " dir=s" + std::to_string(mine[r.below(mine.size())]);
    };
    uint32_t files = 0;
    // Each slot is one file record. Comment entries and archive members use slots too, which keeps
    // the catalogue's total at shape.files, while the files counter leaves the comment entries
    // out.
    for (uint32_t i = 0; i < slots[d]; ++i) {
      // Only the first slot can become a disk comment, so a disk has one at most.
      if (i == 0 && r.oneIn(4)) {
        fileLines += "diskcomment " + quoted(commenttext(r));
        fileLines += r.oneIn(2) ? " category=Backup\n" : "\n";
        continue;
      }
      if (!mine.empty() && r.oneIn(40)) {
        fileLines += "dircomment s" + std::to_string(mine[r.below(mine.size())]);
        fileLines += " " + quoted(commenttext(r)) + "\n";
        continue;
      }
      // An archive is started only if a slot is left for at least one member.
      if (i + 1 < slots[d] && r.oneIn(12)) {
        uint32_t arc = nextArc++;
        fileLines += "file " + poolname(r.below(pool)) + ".ARC";
        fileLines += anydir() + " label=a" + std::to_string(arc);
        fileLines += filesettings(r) + "\n";
        ++files;
        // One to three members, cut to the slots left: with 5 slots and the archive at i = 3, a
        // draw of 3 becomes 1.
        uint32_t members = std::min<uint32_t>(1 + r.below(3), slots[d] - i - 1);
        for (uint32_t m = 0; m < members; ++m) {
          size_t k = r.below(pool);
          fileLines += "file " + poolname(k) + "." + std::string(poolext(k)) + " member=a" +
                       std::to_string(arc);
          fileLines += filesettings(r) + "\n";
          ++files;
        }
        // Skips the members' slots; the loop's own step accounts for the archive.
        i += members;
        continue;
      }
      size_t k = r.below(pool);
      fileLines += "file " + poolname(k) + "." + std::string(poolext(k));
      fileLines += anydir();
      fileLines += filesettings(r) + "\n";
      ++files;
    }
    std::string volume = std::string(VolumePrefixes[r.below(VolumePrefixes.size())]);
    // Cuts the digits so that the volume name fits in 11 characters: ARCHIVE leaves room for four,
    // so 12345 gives ARCHIVE1234.
    volume += std::to_string(r.below(100000)).substr(0, 11 - volume.size());
    uint32_t total = DiskSizes[r.below(DiskSizes.size())];
    // Less than the total, but drawn without regard to the sizes of the files on the disk.
    uint32_t free = r.below(total);
    uint16_t date = randomdate(r);
    const char* boot = r.oneIn(10) ? "Y" : "N";
    // The disk line states the file count, known only after the slots are used up, so the other
    // lines were collected apart and follow it here.
    out += "disk " + quoted(volume) + " total=" + std::to_string(total) +
           " free=" + std::to_string(free) + " files=" + std::to_string(files) +
           " subdirs=" + std::to_string(dirs[d]) + " date=" + std::to_string(date) +
           " boot=" + boot + "\n";
    out += subdirLines;
    out += fileLines;
  }
  return out;
}

std::string benchcatalogue(const BenchShape& shape, std::string* error) {
  return buildcatalogue(benchdescription(shape), error);
}

std::string benchcomments(const BenchShape& shape, size_t lines) {
  // Changes the seed so that the comments do not replay the draws of the catalogue of the same
  // shape.
  Random r(shape.seed ^ 0xC0FFEEu);
  const size_t pool = poolsize(shape);
  std::string out;
  for (size_t i = 0; i < lines; ++i) {
    // One line in ten names a file of the pool's second half, which no
    // catalogue of this shape holds.
    size_t k = r.oneIn(10) ? pool + r.below(pool) : r.below(pool);
    std::string name = poolname(k), ext(poolext(k));
    // Blanks fill the fixed columns; a pool name has at most 8 letters and an extension at most 3,
    // so nothing is cut.
    name.resize(8, ' ');
    ext.resize(3, ' ');
    out += name + " " + ext + " " + commenttext(r) + "\n";
  }
  return out;
}

}  // namespace dlr
