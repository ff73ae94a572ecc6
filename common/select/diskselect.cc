#include "common/select/diskselect.h"

#include "common/catalogue/records.h"
#include "common/select/pattern.h"

namespace dlr {

namespace {

constexpr int MaxDiskOptions = 3;

enum DiskOption {
  AllDisks = 0,
  DiskName = 1,
  DateIndexed = 2,
};

// Reads the value of each option in the order typed; a repeated option asks
// again and its new value replaces the first. 1 when refused or cancelled.
int askdiskvalues(Console& con, Selection& sel) {
  sel.optionOn.fill(false);
  for (int32_t n : sel.optionList) {
    if (n < AllDisks || n > DateIndexed) {
      showoptionerror(con, "Illegal selection option %d", n);
      return 1;
    }
    sel.optionOn[n] = true;
    if (n == DiskName) {
      outtext(con, "Enter disk name: ", 1);
      sel.diskPattern = getname(con, 12, 1);
      if (!sel.diskPattern) return 1;
      // Padded like the stored names even after a leading '*', so *DISK
      // looks for "DISK" and six blanks.
      if (sel.diskPattern->size() < VolumeNameLength)
        sel.diskPattern->resize(VolumeNameLength, ' ');
    } else if (n == DateIndexed) {
      if (askdate(con, "Enter earliest date (MM/DD/YY): ", sel.dateLow)) return 1;
      if (askdate(con, "Enter latest date (MM/DD/YY): ", sel.dateHigh)) return 1;
    }
  }
  return 0;
}

}  // namespace

int selectdisks(Console& con, Catalogue& cat, Selection& sel) {
  sel.diskPattern.reset();
  int refused =
      askoptionlist(con,
                    "\nAvailable selection options (* and ? wildcards allowed in names):\n"
                    "   1 - disk name\n"
                    "   2 - date indexed\n"
                    "Enter list of desired options, 0 or RETURN for all disks, ",
                    "\n", 20, MaxDiskOptions, "Too many selection options",
                    "Error, bad selection option %s", sel.optionList);
  sel.numOptions = static_cast<uint16_t>(sel.optionList.size());
  if (refused) return 1;
  if (sel.numOptions == 0) {
    complainwhat(con);
    return 1;
  }
  if (askdiskvalues(con, sel)) return 1;

  outtext(con, "Selecting...", 1);
  placecursor(con);
  cat.workCount = 0;
  for (uint16_t f = 0; f < cat.numFiles && cat.workCount < cat.workList.size(); ++f)
    if (!diskrejected(cat, sel, filedisk(cat, f))) cat.workList[cat.workCount++] = f;
  newline(con, 1);
  if (cat.workCount == 0) {
    showmessage(con, "No disks match selection criteria", MsgNoBeep);
    return 1;
  }
  return 0;
}

int diskrejected(const Catalogue& cat, const Selection& sel, uint16_t d) {
  if (sel.numOptions == 0) return 0;
  if (sel.optionOn[DiskName] && !matchtext(sel.diskPattern, volumename(cat, d))) return 1;
  if (sel.optionOn[DateIndexed]) {
    // A file on a disk beyond the table (a damaged catalogue) has no date.
    if (d >= cat.numDisks) return 1;
    uint16_t date = cat.disks[d].dateIndexed();
    if (date < sel.dateLow || date > sel.dateHigh) return 1;
  }
  return 0;
}

}  // namespace dlr
