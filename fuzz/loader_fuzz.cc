// The catalogue loader on hostile bytes: whatever the file holds, getdlr
// ends with a catalogue inside its tables, and what it loaded can be
// listed, sorted, saved and loaded again to the same records.
#include <numeric>
#include <span>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/select/sort.h"
#include "dlrnotes/save.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

// Small tables, so that the limits are met as often as the records are.
constexpr uint16_t Limit = 300;

/// Loads the named file; false when the run ended at the keyboard.
bool load(MemoryHost& host, Console& con, Catalogue& cat, const std::string& name) {
  fuzz::check(allocatecatalogue(cat, host, Limit, Limit, Limit) == 1, "tables allocated");
  cat.fileName = name;
  Loader loader;
  loader.drivecheck.on = false;
  loader.databaseNameGiven = true;
  host.keys.type(fuzz::AnyKeys);
  try {
    getdlr(con, cat, loader);
  } catch (const FakeExit&) {
    return false;
  }
  return true;
}

/// What every report may rely on after a load.
void checkshape(Catalogue& cat) {
  fuzz::check(cat.numDisks <= cat.maxDisks() && cat.numFiles <= cat.maxFiles(),
              "counts within the tables");
  // A damaged header may give 0 subdirectories; the table still has the
  // root's entry.
  fuzz::check(cat.numSubdirs <= cat.maxSubdirs() && cat.maxSubdirs() >= 1,
              "subdirectories within the table");
  for (uint16_t n = 0; n < cat.numFiles; ++n) {
    const FileEntry& f = cat.files[n];
    fuzz::check(f.name().size() <= 8 && f.ext().size() <= 3, "name and extension fit their fields");
    std::string volume = volumename(cat, filedisk(cat, n));
    fuzz::check(!volume.empty(), "a volume name for every file");
    uint16_t s = filesubdir(cat, n);
    if (s < cat.numSubdirs)
      fuzz::check(cat.subdirs[s].path.size() <= 254, "paths within 254 characters");
    if (isarcmember(cat, n)) (void)arcfileof(cat, n);
    unpackfiledate(cat, n);
  }
}

/// Sorts all files by every key, so each comparison meets the damaged
/// references too.
void sortall(Console& con, Catalogue& cat) {
  SortKeys keys;
  for (uint16_t k = 0; k < 10; ++k) {
    keys.sortKeys[k] = static_cast<uint16_t>(10 - k);
    keys.sortSigns[k] = static_cast<int16_t>(k % 2 ? -1 : 1);
  }
  keys.numSortKeys = 10;
  std::iota(cat.workList.begin(), cat.workList.begin() + cat.numFiles, 0);
  cat.workCount = cat.numFiles;
  std::span<uint16_t> list(cat.workList.data(), cat.numFiles);
  qsort(con, list, [&](uint16_t a, uint16_t b) { return cmpfiles(cat, keys, a, b); });
  for (size_t i = 1; i < list.size(); ++i) {
    fuzz::check(cmpfiles(cat, keys, list[i - 1], list[i]) <= 0, "sorted in key order");
    (void)keychanged(cat, keys, list[i - 1], list[i]);
  }
}

void checksame(const Catalogue& a, const Catalogue& b) {
  fuzz::check(a.numDisks == b.numDisks && a.numSubdirs == b.numSubdirs && a.numFiles == b.numFiles,
              "saved counts load back");
  for (uint16_t i = 0; i < a.numDisks; ++i)
    fuzz::check(
        a.disks[i].name == b.disks[i].name && a.disks[i].block.bytes == b.disks[i].block.bytes,
        "saved disk loads back");
  for (uint16_t i = 0; i < a.numSubdirs; ++i)
    fuzz::check(a.subdirs[i].disk == b.subdirs[i].disk && a.subdirs[i].path == b.subdirs[i].path,
                "saved subdirectory loads back");
  for (uint16_t i = 0; i < a.numFiles; ++i)
    fuzz::check(a.files[i].block.bytes == b.files[i].block.bytes &&
                    a.files[i].comment == b.files[i].comment &&
                    a.files[i].category == b.files[i].category,
                "saved file loads back");
}

}  // namespace
}  // namespace dlr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryHost host;
  host.memfiles.put("FUZZ.DIR", fuzz::wholeinput(data, size));
  Config cfg;
  Console con(host, cfg);
  Catalogue cat;
  if (!load(host, con, cat, "FUZZ.DIR")) return 0;
  checkshape(cat);
  sortall(con, cat);

  host.keys.type("SAVED.DIR\r" + fuzz::AnyKeys);
  SaveResult saved;
  try {
    saved = savecatalogue(con, cat, cfg);
  } catch (const FakeExit&) {
    fuzz::check(false, "a save on a roomy disk needs no more keys");
    return 0;
  }
  fuzz::check(saved == SaveResult::Saved, "a loaded catalogue saves");
  Catalogue again;
  fuzz::check(load(host, con, again, "SAVED.DIR"), "the saved file loads without questions");
  checksame(cat, again);
  return 0;
}
