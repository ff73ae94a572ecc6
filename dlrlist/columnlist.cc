#include "dlrlist/columnlist.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/config/dates.h"
#include "common/console/completion.h"
#include "common/console/prompts.h"
#include "common/select/diskselect.h"
#include "common/select/fileselect.h"
#include "common/select/sort.h"
#include "dlrlist/backup.h"
#include "dlrlist/reports.h"
#include "dlrlist/textformat.h"

namespace dlr {

namespace {

constexpr uint16_t NoEntry = 0xFFFF;
// What "Volume label" and "Subdirectory" take of a comment entry's line.
constexpr int LabelLength = 12;
// A disk comment entry shows "Volume label" beside the disk's name only
// when the whole 11-character name still fits after it.
constexpr int LabelRoom = 23;

/// One run of the listing.
struct Run {
  Lister& l;
  ListingMode mode;
  PageBuffer page;
  int toScreen = 0;
  uint16_t blankLines = 0;
  /// Lines used in the current column, header lines and heading included.
  /// While an entry is measured it runs ahead of `row`.
  int lineCount = 0;
  int columnsStarted = 0;
  int columnInPage = 0;
  /// The next cell of the current column.
  int row = 0;
  uint16_t previous = NoEntry;
  /// The width of an entry line without subdirectory, .ARC name, comment
  /// and category; labelWidth is the room of a comment entry's label.
  int baseWidth = 0;
  int labelWidth = 0;
  /// The text of the entry's cell being made.
  CellText cell = {};
};

bool streamfailed(const Run& r) { return r.l.sink.stream && r.l.sink.stream->error(); }

void putnextcell(Run& r, std::string_view text) {
  putcell(r.page, r.l.sink, r.columnInPage, r.row, text);
  ++r.row;
}

void fillcolumn(Run& r) {
  for (int rows = r.l.sink.pageLines - r.page.headerLines; r.row < rows;) putnextcell(r, "");
}

/// The date as headings print it.
std::string headingdate(Run& r, uint16_t date) {
  Catalogue& cat = r.l.cat;
  unpackdate(cat, date);
  return datetext(r.l.cfg, cat.workDay, cat.workMonth, cat.workYear, DatePadding::FirstBare);
}

/// The cover's three lines, then each comment of the disk's comment
/// entries in catalogue order, up to the first one without a comment, with
/// an empty line after each.
void coverheading(Run& r, uint16_t d) {
  const Catalogue& cat = r.l.cat;
  DiskEntry none;
  const DiskEntry& disk = d < cat.numDisks ? cat.disks[d] : none;
  std::string line;
  appendf(line, "%11s  %luK, %luK free", volumename(cat, d).c_str(),
          static_cast<unsigned long>(disk.totalBytes() / 1000),
          static_cast<unsigned long>(disk.freeBytes() / 1000));
  addheaderline(r.page, r.l.sink, line);
  line = headingdate(r, disk.dateIndexed());
  appendf(line, "  %u files", disk.fileCount());
  if (disk.subdirCount() > 0) appendf(line, ",  %u subdirs", disk.subdirCount());
  addheaderline(r.page, r.l.sink, line);
  addheaderline(r.page, r.l.sink, "");
  for (uint16_t f = 0; f < cat.numFiles; ++f) {
    const FileEntry& e = cat.files[f];
    if (!e.isCommentEntry() || e.parent() != 0 || filedisk(cat, f) != d) continue;
    if (!e.comment) break;
    addheaderline(r.page, r.l.sink, *e.comment);
    addheaderline(r.page, r.l.sink, "");
  }
}

/// The title across the top of a listing page. Every page after the first
/// begins with a form feed unless the printer pauses between pages.
void titleline(Run& r) {
  const Lister& l = r.l;
  bool wide = l.sink.lineWidth >= 80;
  const char* lead = r.columnsStarted > 0 && !l.cfg.pauseAtPageEnd ? "\f" : " ";
  std::string line;
  appendf(line, "%-*s%s Listing %2d:%02d  %s %d, %-*dpage %d", wide ? 8 : 2, lead,
          barefilename(l.cat.fileName.value_or("")).c_str(), l.start.hour, l.start.minute,
          std::string(monthname(l.start.month)).c_str(), l.start.day, wide ? 18 : 10, l.start.year,
          r.columnsStarted / l.listColumns + 1);
  addheaderline(r.page, l.sink, line);
}

/// The heading cell at the top of every column of a listing.
std::string columnheading(const Config& cfg) {
  std::string text = "  File name ";
  if (cfg.printDupFlag) text += ' ';
  if (cfg.printSize) text += "    Size";
  if (cfg.printDate && cfg.printTime)
    text += cfg.printSeconds ? "     Last updated   " : "    Last updated ";
  else if (cfg.printDate)
    text += "   Updated";
  if (cfg.printDate && dashdates(cfg)) text += ' ';
  if (cfg.printVolume) text += "  Disk volume";
  if (cfg.printSubdir) text += " Subdirectory";
  return text;
}

/// Ends the current column and starts the next: on the same page, or on a
/// new one after the full page (or, for a new cover, the cover so far) is
/// printed. d is the disk whose cover a new page shows.
void newcolumn(Run& r, uint16_t d, bool newCover) {
  Lister& l = r.l;
  if (r.columnsStarted > 0) fillcolumn(r);
  r.columnInPage = r.columnsStarted % l.listColumns;
  r.lineCount = 0;
  if (r.columnInPage == 0 || newCover) {
    if (r.columnsStarted > 0)
      emitpage(l.con, l.cfg, l.sink, l.def, r.page, r.toScreen, r.mode, r.columnsStarted);
    if (newCover) {
      r.columnInPage = 0;
      r.columnsStarted = l.listColumns;
    }
    clearpage(r.page);
    if (l.sink.headers) {
      if (r.mode == ListingMode::Covers) {
        coverheading(r, d);
      } else {
        titleline(r);
        if (r.mode == ListingMode::Backup)
          addheaderline(r.page, l.sink, backupheading(l.cat, l.keys.backupCheckDisk));
      }
    }
    placecolumns(r.page, l.sink);
  }
  r.lineCount = r.page.headerLines;
  r.row = 0;
  ++r.columnsStarted;
  if (l.sink.headers && r.mode != ListingMode::Covers) {
    putnextcell(r, columnheading(l.cfg));
    ++r.lineCount;
  }
}

/// The first cell of a disk or subdirectory comment entry: its label and
/// the disk's name or the path, in the room before the fields that follow.
void commentlabel(Run& r, const FileEntry& e, uint16_t d, std::string_view path, CellText& cell) {
  const Config& cfg = r.l.cfg;
  bool ofDisk = e.parent() == 0;
  std::string_view text = ofDisk ? volumeview(r.l.cat, d) : path;
  bool field = ofDisk ? cfg.printVolume : cfg.printSubdir;
  int n = r.labelWidth;
  bool label = field || (ofDisk ? n > LabelRoom : static_cast<int>(path.size()) + LabelLength < n);
  if (label) {
    cell += ofDisk ? "Volume label" : "Subdirectory";
    n -= LabelLength;
  }
  if (field) {
    cell.append(static_cast<size_t>(std::max(n, 0)), ' ');
    return;
  }
  if (label) {
    cell += ' ';
    --n;
  }
  n = std::max(n, 0);
  // "%-*.*s": cut to n, then padded to n.
  appendpadded(cell, cstring(text).substr(0, static_cast<size_t>(n)), n);
}

/// Name, duplicate flag, size, date and time of a file.
void filefields(Run& r, uint16_t f, CellText& cell) {
  const Config& cfg = r.l.cfg;
  Catalogue& cat = r.l.cat;
  const FileEntry& e = cat.files[f];
  if (r.mode == ListingMode::Covers) cell += "  ";
  // "%-9s%-3s"
  appendpadded(cell, e.block.nameview(), 9);
  appendpadded(cell, e.block.extview(), 3);
  if (cfg.printDupFlag) {
    bool same = r.previous != NoEntry &&
                cat.files[r.previous].block.nameview() == e.block.nameview() &&
                cat.files[r.previous].block.extview() == e.block.extview();
    cell += same ? '*' : ' ';
  }
  if (cfg.printSize) appendnumber(cell, e.size(), 8);
  if (!cfg.printDate) return;
  unpackfiledate(cat, f);
  cell += "  ";
  char date[DateTextRoom];
  cell += std::string_view(
      date, putdatetext(date, cfg, cat.workDay, cat.workMonth, cat.workYear, DatePadding::Blanks));
  if (!cfg.printTime) return;
  // "  %2u:%02u", then ":%02u"
  cell += "  ";
  appendnumber(cell, cat.workHours, 2);
  cell += ':';
  appendnumber(cell, cat.workMinutes, 2, '0');
  if (!cfg.printSeconds) return;
  cell += ':';
  appendnumber(cell, cat.workSeconds, 2, '0');
}

/// A comment ("  %s") or category ("  (%s)") at the end of the entry's
/// line or in a cell of its own. With truncateLines it is cut so that the
/// line keeps within the cell; a text with no room left is not written.
void tailtext(Run& r, const std::string& text, std::string_view before, std::string_view after,
              bool ownLine, int& width, CellText& cell) {
  if (ownLine) {
    putnextcell(r, cell.view());
    cell.clear();
  }
  int n = static_cast<int>(text.size());
  if (r.l.cfg.truncateLines) {
    width += n + static_cast<int>(before.size() + after.size());
    if (width > r.page.cellWidth) n -= width - r.page.cellWidth;
  }
  if (n <= 0) return;
  cell += before;
  cell += std::string_view(text).substr(0, static_cast<size_t>(n));
  cell += after;
}

/// Lists entry f at position i of the selection: a group change's blank
/// lines, the measure of its lines, a column break before it when they do
/// not fit, and its cells. False when the listing is to stop.
bool listentry(Run& r, size_t i, uint16_t f) {
  Lister& l = r.l;
  const Config& cfg = l.cfg;
  Catalogue& cat = l.cat;
  const FileEntry& e = cat.files[f];
  const FileEntry& home = cat.files[homeof(cat, f)];
  uint16_t d = filedisk(cat, f);
  int pageLines = l.sink.pageLines;
  bool member = isarcmember(cat, f);
  // A cover shows the disk comments in its heading.
  if (r.mode == ListingMode::Covers && e.isCommentEntry() && e.parent() == 0) return true;
  if (r.mode == ListingMode::Backup && !needsbackup(cat, l.keys, i)) return true;

  bool newCover = false;
  if (keychanged(cat, l.keys, r.previous, f)) {
    newCover =
        r.mode == ListingMode::Covers && r.previous != NoEntry && filedisk(cat, r.previous) != d;
    // A new cover fills the column; blank lines never carry over into the
    // next one.
    for (int blanks = 0; (newCover || blanks < r.blankLines) && r.lineCount <= pageLines;
         ++blanks) {
      putnextcell(r, "");
      ++r.lineCount;
    }
  }

  std::string_view path = subdirpathof(cat, f);
  ++r.lineCount;
  int width = r.baseWidth;
  if (cfg.printSubdir) width += static_cast<int>(path.size()) + 1;
  if (member && cfg.printArcName)
    width += static_cast<int>(home.block.nameview().size()) + 6 + (cfg.printSubdir ? 0 : 2);
  bool withComment = e.comment && cfg.printComment;
  bool withCategory = e.category && cfg.printCategory;
  bool commentOwnLine = false, categoryOwnLine = false;
  if (withComment && !cfg.truncateLines) {
    int n = static_cast<int>(e.comment->size());
    commentOwnLine = !cfg.oneLine || width + 2 + n > r.page.cellWidth;
    width = commentOwnLine ? n + 2 : width + n + 2;
    r.lineCount += commentOwnLine;
  }
  if (withCategory && !cfg.truncateLines) {
    int n = static_cast<int>(e.category->size());
    categoryOwnLine = !cfg.oneLine || width + 4 + n > r.page.cellWidth;
    width = categoryOwnLine ? n + 4 : width + n + 4;
    r.lineCount += categoryOwnLine;
  }
  // An entry is never split between columns.
  if (r.lineCount > pageLines) {
    newcolumn(r, d, newCover);
    r.lineCount += 1 + commentOwnLine + categoryOwnLine;
    if (streamfailed(r)) return false;
  }
  if (l.sink.listingAborted) return false;

  CellText& cell = r.cell;
  cell.clear();
  if (e.isCommentEntry())
    commentlabel(r, e, d, path, cell);
  else
    filefields(r, f, cell);
  r.previous = f;
  if (cfg.printVolume) {
    cell += "  ";
    appendpadded(cell, cstring(volumeview(cat, d)), 11);
  }
  if (cfg.printSubdir) {
    cell += ' ';
    cell += path;
  }
  if (member && cfg.printArcName) {
    if (!cfg.printSubdir) cell += "  ";
    cell += '[';
    cell += home.block.nameview();
    cell += ".ARC]";
  }
  if (withComment) tailtext(r, *e.comment, "  ", "", commentOwnLine, width, cell);
  if (withCategory) tailtext(r, *e.category, "  (", ")", categoryOwnLine, width, cell);
  putnextcell(r, cell.view());
  return true;
}

/// The selection and its order. 1 when the user cancelled.
int chooseentries(Run& r) {
  Lister& l = r.l;
  SortKeys& keys = l.keys;
  if (r.mode == ListingMode::Covers) {
    if (selectdisks(l.con, l.cat, l.sel)) return 1;
    // Disk name, subdirectory, file name, extension; a change of the first
    // two is a group change.
    constexpr uint16_t coverKeys[] = {SortDisk, SortSubdir, SortName, SortExt};
    std::copy(std::begin(coverKeys), std::end(coverKeys), keys.sortKeys.begin());
    std::fill_n(keys.sortSigns.begin(), std::size(coverKeys), 1);
    keys.numSortKeys = std::size(coverKeys);
    if (sortfiles(l.con, l.cat, keys, 1)) return 1;
    keys.numSortKeys = 2;
    return 0;
  }
  if (r.mode == ListingMode::Backup) {
    return askbackupdisk(l.con, l.cat, keys) ||
           selectfiles(l.con, l.cat, l.cfg.exceptions, l.sel, 0) ||
           sortforbackups(l.con, l.cat, keys);
  }
  if (selectfiles(l.con, l.cat, l.cfg.exceptions, l.sel, 0) || sortfiles(l.con, l.cat, keys, 0))
    return 1;
  // Groups are made by the first key alone.
  keys.numSortKeys = 1;
  return 0;
}

void askblanklines(Run& r) {
  uint16_t first = r.l.keys.sortKeys[0];
  bool grouped =
      first == SortExt || first == SortDisk || first == SortSubdir || first == SortCategory;
  r.blankLines = grouped ? 1 : 0;
  if (first == SortNone || r.toScreen || r.mode == ListingMode::Backup) return;
  outtext(r.l.con, "How many blank lines do you want when first sort key changes? ", 1);
  r.blankLines = static_cast<uint16_t>(asknumber(r.l.con, r.blankLines));
}

void measurebase(Run& r) {
  const Config& cfg = r.l.cfg;
  r.baseWidth = 13;
  if (r.mode == ListingMode::Covers) r.baseWidth += 2;
  if (cfg.printDupFlag) r.baseWidth += 1;
  if (cfg.printSize) r.baseWidth += 8;
  if (cfg.printDate) {
    r.baseWidth += 10 + dashdates(cfg);
    if (cfg.printTime) r.baseWidth += 7 + (cfg.printSeconds ? 3 : 0);
  }
  r.labelWidth = r.baseWidth - 1;
  if (cfg.printVolume) r.baseWidth += 12;
}

/// The disk of the first page: that of the first entry listed. A first
/// cover disk with nothing but disk comment entries, which are not listed,
/// gets no cover, as any such disk does, rather than heading the next
/// disk's files.
uint16_t firstdisk(const Run& r, size_t count) {
  const Catalogue& cat = r.l.cat;
  size_t i = 0;
  auto diskcomment = [&](uint16_t f) {
    return f < cat.numFiles && cat.files[f].isCommentEntry() && cat.files[f].parent() == 0;
  };
  if (r.mode == ListingMode::Covers)
    while (i < count && diskcomment(cat.workList[i])) ++i;
  // With nothing listed at all, the cover of the first disk.
  if (i == count) i = 0;
  return i < count && cat.workList[i] < cat.numFiles ? filedisk(cat, cat.workList[i]) : 0;
}

/// From the open destination to its close.
void printentries(Run& r) {
  Lister& l = r.l;
  Catalogue& cat = l.cat;
  OutputSink& sink = l.sink;
  sink.listingAborted = 0;
  if (sink.dest == 'P') readyprinter(l.con);
  if (sink.headers && !r.toScreen)
    outtext(l.con, r.mode == ListingMode::Covers ? l.def.coverInit : l.def.listInit, 0);
  size_t count = std::min<size_t>(cat.workCount, cat.workList.size());
  newcolumn(r, firstdisk(r, count), false);
  measurebase(r);
  bool failed = streamfailed(r);
  for (size_t i = 0; i < count && !failed && !sink.listingAborted; ++i) {
    uint16_t f = cat.workList[i];
    if (f < cat.numFiles && !listentry(r, i, f)) failed = streamfailed(r);
  }
  if (!sink.listingAborted && !failed) {
    fillcolumn(r);
    emitpage(l.con, l.cfg, sink, l.def, r.page, r.toScreen, r.mode, r.columnsStarted);
  }
  if (!streamfailed(r)) {
    if (r.toScreen && !l.cfg.expertMode) menuwait(l.con);
    if (!r.toScreen && sink.headers) outtext(l.con, l.def.deinit, 0);
  }
  closeoutput(l.con, sink);
}

}  // namespace

bool pagegeometry(const Config& cfg, const PrinterDefinition& def, ListingMode mode,
                  OutputSink& sink, PageBuffer& page) {
  long lines = mode == ListingMode::Covers ? def.coverLength - 2L : cfg.linesPerPage;
  long margin = mode == ListingMode::Covers ? def.coverMargin : cfg.leftMargin;
  long width = (mode == ListingMode::Covers ? def.coverWidth - 4L : cfg.printerWidth) - margin;
  long columns = std::max<long>(page.listColumns, 1);
  long cell = (width + 2) / columns - 2;
  width = (cell + 2) * columns - 2;
  constexpr long Most = 0xFFFF;
  if (lines < 0 || lines > Most || margin < 0 || margin > Most || cell < 0 || width > Most)
    return false;
  sink.pageLines = static_cast<uint16_t>(lines);
  sink.leftMargin = static_cast<uint16_t>(margin);
  sink.lineWidth = static_cast<uint16_t>(width);
  page.cellWidth = static_cast<uint16_t>(cell);
  return true;
}

void columnlisting(Lister& l, ListingMode mode) {
  // The page holds at most ten column areas.
  if (l.listColumns < 1 || l.listColumns > MaxListColumns) {
    showmessage(l.con, "Number of columns must be 1 to 10", 0);
    return;
  }
  Run r{l, mode, {}};
  r.page.listColumns = l.listColumns;
  if (!pagegeometry(l.cfg, l.def, mode, l.sink, r.page) || !allocatepage(l.host, r.page, l.sink)) {
    showmessage(l.con, "Not enough memory to format page in core", 0);
    return;
  }
  if (chooseentries(r) == 0 && openoutput(l.con, l.sink, l.loader.drivecheck, {}) == 0) {
    r.toScreen = l.sink.dest == 'S';
    askblanklines(r);
    printentries(r);
  }
  freepage(r.page);
}

}  // namespace dlr
