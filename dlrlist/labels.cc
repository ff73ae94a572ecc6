#include "dlrlist/labels.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/config/dates.h"
#include "common/console/prompts.h"
#include "common/select/diskselect.h"
#include "common/select/sort.h"
#include "dlrlist/reports.h"
#include "dlrlist/textformat.h"

namespace dlr {

namespace {

// The memory check counts 100 spare bytes after a row's last line, room for
// text running past it. Texts are cut at the end of their line, so the
// spare bytes are counted but never written.
constexpr uint64_t RowSpare = 100;

// Lines reserved at the bottom of a label for the identification: a blank
// line and the id.
constexpr int IdLines = 2;

/// A text as "%s" prints it: up to its first zero byte.
std::string_view ctext(const std::string& s) { return std::string_view(s.c_str()); }

struct Run {
  Lister& l;
  LabelRow row;
  int toScreen = 0;
  /// Lines of a label for the disk's data.
  int available = 0;
};

/// n blanks, in parts that putspaces can take.
void blanks(Console& con, size_t n, int toScreen) {
  while (n > 0) {
    size_t part = std::min<size_t>(n, INT16_MAX);
    putspaces(con, static_cast<int16_t>(part), toScreen);
    n -= part;
  }
}

bool streamfailed(const Run& r) { return !r.toScreen && r.l.con.report && r.l.con.report->error(); }

/// Prints the row: every line after the margin, padded to W, then an empty
/// line for each line by which the label is longer than its printable part,
/// so that the next row starts on the next labels. False when a write
/// failed.
bool printrow(Run& r) {
  Console& con = r.l.con;
  for (int line = 0; line < r.row.lines; ++line) {
    std::string_view text = labelline(r.row, line);
    putspaces(con, static_cast<int16_t>(r.l.sink.leftMargin), r.toScreen);
    outfield(con, static_cast<int>(text.size()), text, r.toScreen);
    blanks(con, r.row.width - text.size(), r.toScreen);
    newline(con, r.toScreen);
  }
  for (int extra = r.l.def.labelLength - r.row.lines; extra > 0; --extra) newline(con, r.toScreen);
  return !streamfailed(r);
}

/// The sample label of the alignment record in one slot.
void samplelabel(Run& r, int slot) {
  bool dash = dashdates(r.l.cfg);
  const std::string& id = r.l.def.labelId;
  putlabeltext(r.row, 0, slot, "DISKLORESMP   360K, 123K free");
  putlabeltext(r.row, 1, slot,
               dash ? "01-Jan-80  222 files, 2 subdirs" : "01/01/80  222 files, 2 subdirs");
  putlabeltext(r.row, 2, slot, "");
  int used = 3;
  if (used < r.available) {
    putlabeltext(r.row, 3, slot, "Comment about this disk");
    putlabeltext(r.row, 4, slot, "");
    used = 5;
  }
  while (used < r.available)
    putlabeltext(r.row, used++, slot,
                 dash ? "Filename Ext   123456  01-Jan-80" : "Filename Ext   123456  01/01/80");
  if (!id.empty()) {
    putlabeltext(r.row, used++, slot, "");
    if (used < r.row.lines) putlabeltext(r.row, used, slot, ctext(id));
  }
}

/// Alignment records until the user declines. False when a write failed.
bool alignment(Run& r) {
  blanklabelrow(r.row);
  for (int slot = 1; slot <= r.row.columns; ++slot) samplelabel(r, slot);
  for (;;) {
    outtext(r.l.con, "Do you want to print an alignment record? ", 1);
    if (!askyesno(r.l.con, 1)) return true;
    if (!printrow(r)) return false;
  }
}

/// The date in the work fields, the first number of a numeric date padded
/// to two places only in file lines.
std::string labeldate(const Run& r, bool fileLine) {
  const Catalogue& cat = r.l.cat;
  return datetext(r.l.cfg, cat.workDay, cat.workMonth, cat.workYear,
                  fileLine ? DatePadding::Blanks : DatePadding::FirstBare);
}

bool ondisk(const Catalogue& cat, uint16_t k, uint16_t d) {
  return k < cat.workCount && filedisk(cat, cat.workList[k]) == d;
}

/// Writes the label of disk d, whose entries begin at position k of the
/// selection list, into the slot; returns the lines it used. k moves past
/// the files listed.
int disklabel(Run& r, int slot, uint16_t d, uint16_t& k) {
  Catalogue& cat = r.l.cat;
  const PrinterDefinition& def = r.l.def;
  DiskEntry none;
  const DiskEntry& disk = d < cat.numDisks ? cat.disks[d] : none;

  putlabeltext(r.row, 0, slot,
               format("%11s  %luK, %luK free", volumename(cat, d).c_str(),
                      static_cast<unsigned long>(disk.totalBytes() / 1000),
                      static_cast<unsigned long>(disk.freeBytes() / 1000)));
  unpackdate(cat, disk.dateIndexed());
  std::string line = labeldate(r, false) + format("  %u files", unsigned{disk.fileCount()});
  if (disk.subdirCount() > 0) line += format(",  %u subdirs", unsigned{disk.subdirCount()});
  putlabeltext(r.row, 1, slot, line);
  putlabeltext(r.row, 2, slot, "");
  int used = 3;

  bool comments = false;
  for (uint16_t j = k; ondisk(cat, j, d) && used < r.available; ++j) {
    const FileEntry& e = cat.files[cat.workList[j]];
    if (!e.name().empty() || !e.comment) continue;
    std::string_view comment = ctext(*e.comment);
    putlabeltext(r.row, used++, slot, comment.substr(0, def.labelWidth));
    comments = true;
  }
  if (comments) {
    if (slot == r.row.columns) putlabeltext(r.row, used, slot, "");
    ++used;
  }

  // Largest first, by the sort; a disk comment entry ends the list.
  for (; ondisk(cat, k, d) && used < r.available; ++k) {
    uint16_t f = cat.workList[k];
    const FileEntry& e = cat.files[f];
    if (e.name().empty()) break;
    unpackfiledate(cat, f);
    putlabeltext(r.row, used++, slot,
                 format("%-9s%-3s %8lu", e.name().c_str(), e.ext().c_str(),
                        static_cast<unsigned long>(e.size())) +
                     "  " + labeldate(r, true));
  }

  const std::string& id = def.labelId;
  if (!id.empty()) {
    if (used < r.row.lines - 1) {
      if (slot == r.row.columns) putlabeltext(r.row, used, slot, "");
      ++used;
    }
    if (used < r.row.lines) putlabeltext(r.row, used++, slot, ctext(id));
  }
  return used;
}

/// "Abort printing (Y/N)? " when a break is pending; true when the user
/// wants to stop.
bool abortwanted(Run& r) {
  Host& host = r.l.con.host;
  host.keyboard().keystatus();
  if (!host.breakraised()) return false;
  showmessage(r.l.con, "Abort printing (Y/N)? ", MsgBottomRow | MsgNoBeep | MsgNoWait);
  if (askyesno(r.l.con, -1)) return true;
  host.clearbreak();
  return false;
}

/// The labels of the selected disks, row by row. False when a write failed;
/// true also when the user stopped them.
bool labels(Run& r) {
  Catalogue& cat = r.l.cat;
  const PrinterDefinition& def = r.l.def;
  blanklabelrow(r.row);
  int slot = 0;
  uint16_t k = 0;
  while (k < cat.workCount) {
    if (abortwanted(r)) return true;
    uint16_t d = filedisk(cat, cat.workList[k]);
    ++slot;
    int used = disklabel(r, slot, d, k);
    if (slot == r.row.columns) {
      for (int line = used; line < r.row.lines; ++line)
        endlabelline(r.row, line, r.row.pitch * (slot - 1));
      if (!printrow(r)) return false;
      slot = 0;
      blanklabelrow(r.row);
    }
    while (ondisk(cat, k, d)) ++k;
  }

  r.l.con.host.keyboard().keystatus();
  if (r.l.con.host.breakraised() || slot == 0) return true;
  // A partly filled row ends before its first empty label: in the gap
  // after the last label, or right after it when labels have no gap.
  long long gap = static_cast<long long>(r.row.pitch) * slot - 1;
  long long after = static_cast<long long>(r.row.pitch) * (slot - 1) + def.labelWidth;
  size_t end = static_cast<size_t>(std::max(gap, after));
  for (int line = 0; line < r.row.lines; ++line) endlabelline(r.row, line, end);
  return printrow(r);
}

}  // namespace

size_t labelrowwidth(const PrinterDefinition& def) {
  long long w = static_cast<long long>(def.labelWidth) * def.labelColumns +
                static_cast<long long>(def.labelSeparation) * (def.labelColumns - 1) + 2;
  return w > 0 ? static_cast<size_t>(w) : 0;
}

bool allocatelabelrow(Host& host, LabelRow& row, const PrinterDefinition& def) {
  row.width = labelrowwidth(def);
  row.pitch = size_t{def.labelWidth} + def.labelSeparation;
  row.lines = def.labelPrintableLength;
  row.columns = def.labelColumns;
  uint64_t size = uint64_t{row.width} * static_cast<uint64_t>(row.lines);
  if (size + RowSpare > host.availablememory()) return false;
  row.bytes.assign(static_cast<size_t>(size), ' ');
  return true;
}

void blanklabelrow(LabelRow& row) { std::fill(row.bytes.begin(), row.bytes.end(), ' '); }

void putlabeltext(LabelRow& row, int line, int slot, std::string_view text) {
  if (line < 0 || line >= row.lines || slot < 1) return;
  size_t start = row.pitch * static_cast<size_t>(slot - 1);
  if (start >= row.width) return;
  char* p = row.bytes.data() + static_cast<size_t>(line) * row.width + start;
  size_t room = row.width - start;
  size_t n = std::min(text.size(), room);
  std::memcpy(p, text.data(), n);
  if (n < room) p[n] = slot == row.columns ? '\0' : ' ';
}

void endlabelline(LabelRow& row, int line, size_t column) {
  if (line < 0 || line >= row.lines || column >= row.width) return;
  row.bytes[static_cast<size_t>(line) * row.width + column] = '\0';
}

std::string_view labelline(const LabelRow& row, int line) {
  if (line < 0 || line >= row.lines || row.width == 0) return {};
  const char* p = row.bytes.data() + static_cast<size_t>(line) * row.width;
  return std::string_view(p, strnlen(p, row.width));
}

void printlabels(Lister& l) {
  Console& con = l.con;
  if (getprintdef(con, l.loader.drivecheck, l.def)) return;
  Run r{l, {}};
  if (!allocatelabelrow(con.host, r.row, l.def)) {
    showmessage(con, "Not enough memory to print labels", MsgNoBeep);
    return;
  }
  if (selectdisks(con, l.cat, l.sel)) return;
  l.sink.leftMargin = l.def.labelMargin;
  if (openoutput(con, l.sink, l.loader.drivecheck, {})) return;
  r.toScreen = l.sink.dest == 'S';

  // Disk by disk, each disk's largest files first.
  constexpr uint16_t keys[] = {SortDisk, SortSize, SortName, SortExt, SortSubdir};
  constexpr int16_t signs[] = {1, -1, 1, 1, 1};
  std::copy(std::begin(keys), std::end(keys), l.keys.sortKeys.begin());
  std::copy(std::begin(signs), std::end(signs), l.keys.sortSigns.begin());
  l.keys.numSortKeys = std::size(keys);
  sortfiles(con, l.cat, l.keys, 1);

  if (l.sink.dest == 'P') readyprinter(con);
  if (!r.toScreen) outtext(con, l.def.labelInit, 0);
  r.available = l.def.labelPrintableLength - (l.def.labelId.empty() ? 0 : IdLines);

  bool written = alignment(r) && labels(r);
  if (r.toScreen)
    menuwait(con);
  else if (written)
    outtext(con, l.def.deinit, 0);
  closeoutput(con, l.sink);
}

}  // namespace dlr
