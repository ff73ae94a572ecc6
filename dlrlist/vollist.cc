/*
 * Lists the catalogue's disks in a chosen order on the screen, the printer or in a file, as a
 * paged table or as separated export fields. vollist settles the order and the comment map, opens
 * the output and hands the disk numbers to listdisks, which for each disk works out the line
 * layout, breaks the page if needed and then writes. Listing carries the state they share, above
 * all the line count. The layout has to come before the page break, because it adds a disk's extra
 * lines to that count.
 */
#include "dlrlist/vollist.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/config/dates.h"
#include "common/console/completion.h"
#include "common/console/prompts.h"
#include "common/select/sort.h"
#include "dlrlist/reports.h"

namespace dlr {

namespace {

// Both printed disk line formats are 72 columns; with the two blanks before
// a comment the layout counts 74.
constexpr int DiskLineRoom = 74;
// The comment map's entry for a disk without a disk comment entry.
constexpr uint16_t NoCommentEntry = 0xFFFF;

// What the steps of one listing share. page is the number the next heading will print, and it
// moves on only when a heading is written; lines counts the lines used on the current page.
struct Listing {
  Console& con;
  const Config& cfg;
  Catalogue& cat;
  OutputSink& sink;
  const DateTime& start;
  int toScreen = 0;
  bool comments = false;
  uint16_t page = 1;
  uint32_t lines = 0;
};

// Where a disk's comment and category go.
struct CommentLayout {
  const FileEntry* entry = nullptr;  // none: the disk has no comment entry
  bool commentOwnLine = false;
  bool categoryOwnLine = false;
};

// Reads the order into volumeSortOption; false after ESC.
bool asksortoption(Console& con, uint16_t& volumeSortOption) {
  outtext(con,
          "\nAvailable sorting options:\n"
          "   \f0\t - volume name\n"
          "   \f1\t - free space\n"
          "   \f2\t - date indexed\n"
          "   \fU\t - unsorted\n"
          "Enter option 0,1,2,U, ",
          1);
  outtext(con, abortHint, 1);
  outtext(con, ": ", 1);
  int key = getreply(con);
  if (key == pckey::Esc) return false;
  // The key is not checked here: '2' gives 2, while a blank (32 - 48) wraps to 65520. vollist
  // refuses a value that is no known order.
  volumeSortOption = static_cast<uint16_t>(key - '0');
  return true;
}

// Fills the map in workList, indexed by disk number, with each disk's last
// disk comment entry that has a comment or a category.
void mapcomments(Catalogue& cat) {
  for (uint16_t f = 0; f < cat.numFiles; ++f) {
    const FileEntry& e = cat.files[f];
    uint16_t d = filedisk(cat, f);
    // The test on the disk number keeps the write inside workList, which vollist has made at least
    // numDisks long.
    if (e.isCommentEntry() && e.parent() == 0 && (e.comment || e.category) && d < cat.numDisks)
      cat.workList[d] = f;
  }
}

// Decides whether comment and category fit behind the disk line, and counts each line of their own
// in l.lines, so it may run only once per disk. With no left margin and 80 columns, a comment of
// 10 gives 74 + 12 = 86 and moves to its own line; the width is then 10 + 5 = 15, and a category
// of 8 makes it 27 and fits behind the comment.
CommentLayout layout(Listing& l, uint16_t d) {
  CommentLayout c;
  if (!l.comments || l.cat.workList[d] == NoCommentEntry) return c;
  c.entry = &l.cat.files[l.cat.workList[d]];
  size_t width = l.sink.leftMargin + DiskLineRoom;
  if (c.entry->comment) {
    width += c.entry->comment->size() + 2;
    if (width > l.sink.lineWidth) {
      c.commentOwnLine = true;
      // The 5 stands for the indent of 3 and the two blanks that commentfields puts before the
      // comment.
      width = c.entry->comment->size() + l.sink.leftMargin + 5;
      ++l.lines;
    }
  }
  if (c.entry->category) {
    // Two blanks and the pair of parentheses around the category.
    width += c.entry->category->size() + 4;
    if (width > l.sink.lineWidth) {
      c.categoryOwnLine = true;
      ++l.lines;
    }
  }
  return c;
}

// Without headers nothing is written and page stays 1, so pagebreak then neither waits nor sends a
// form feed.
void heading(Listing& l) {
  if (!l.sink.headers) return;
  std::string label = l.cat.loaded && l.cat.fileName ? barefilename(*l.cat.fileName) : "DISKLORE";
  clearscreen(l.con, l.toScreen);
  putspaces(l.con, static_cast<int16_t>(l.sink.leftMargin + 8), l.toScreen);
  outtext(l.con, label, l.toScreen);
  std::snprintf(l.con.messageBuffer, MessageBufferSize,
                " Volume Listing %d:%02d  %s %d, %d          page %d", l.start.hour, l.start.minute,
                std::string(monthname(l.start.month)).c_str(), l.start.day, l.start.year, l.page);
  outtext(l.con, l.con.messageBuffer, l.toScreen);
  newline(l.con, l.toScreen);
  putspaces(l.con, static_cast<int16_t>(l.sink.leftMargin + 2), l.toScreen);
  outtext(l.con, "Volume     bytes free   bytes total   files   subdirs   indexed   bootable",
          l.toScreen);
  newline(l.con, l.toScreen);
  ++l.page;
}

// A new page when this disk's lines do not fit on the current one.
void pagebreak(Listing& l, const CommentLayout& c) {
  if (l.lines < l.sink.pageLines) return;
  // The reset would lose the lines layout has just counted for this disk, so they are added again
  // to the two heading lines. A disk with one extra line starts at 3, and listdisks makes it 4
  // after the disk line.
  l.lines = 2 + c.commentOwnLine + c.categoryOwnLine;
  // Before the first heading there is no full page to wait for or to eject.
  if (l.page > 1) {
    if (l.toScreen)
      morewait(l.con);
    else if (l.cfg.pauseAtPageEnd) {
      // Only the printer has someone to change the paper; a file gets neither a pause nor a form
      // feed here.
      if (l.sink.dest == 'P') readyprinter(l.con);
    } else if (l.sink.headers) {
      outchar(l.con, '\f', l.toScreen);
    }
  }
  heading(l);
}

void diskline(Listing& l, const DiskEntry& disk) {
  Catalogue& cat = l.cat;
  // Leaves the date in the catalogue's workDay, workMonth and workYear, which both formats below
  // read; the next disk overwrites them.
  unpackdate(cat, disk.dateIndexed());
  std::array<unsigned, 3> ordered =
      inorder(l.cfg.dateOrder, cat.workDay, cat.workMonth, cat.workYear);
  int d1 = static_cast<int>(ordered[0]), d2 = static_cast<int>(ordered[1]),
      d3 = static_cast<int>(ordered[2]);
  const char* name = disk.name.c_str();
  unsigned long freeBytes = disk.freeBytes(), totalBytes = disk.totalBytes();
  int files = disk.fileCount(), subdirs = disk.subdirCount();
  char* buf = l.con.messageBuffer;
  int n;
  if (l.sink.exportMode) {
    char sep = l.sink.separator;
    n = std::snprintf(buf, MessageBufferSize, "\"%s\"%c%lu%c%lu%c%d%c%d%c%d%c%d%c%d%c%c", name, sep,
                      freeBytes, sep, totalBytes, sep, files, sep, subdirs, sep, d1, sep, d2, sep,
                      d3, sep, disk.bootable());
  } else {
    // The date in nine places: the numeric styles' eight and a blank.
    std::string date =
        datetext(l.cfg, cat.workDay, cat.workMonth, cat.workYear, DatePadding::Blanks);
    // The widths add up to the 72 columns that DiskLineRoom builds on: 11 + 11 + 13 + 9 + 9 + 4 +
    // 9 + 5 + 1. A change here must be carried over to the heading and to that constant.
    n = std::snprintf(buf, MessageBufferSize, "%11s%11lu%13lu%9d%9d    %-9s     %c", name,
                      freeBytes, totalBytes, files, subdirs, date.c_str(), disk.bootable());
  }
  // The length, not the terminator: a bootable mark may be a zero byte.
  size_t len = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), MessageBufferSize - 1);
  outtext(l.con, std::string_view(buf, len), l.toScreen);
}

// A missing text still gives a pair of quotes, so the field keeps its place in the export line.
void quoted(Listing& l, const std::optional<std::string>& text) {
  outchar(l.con, '"', l.toScreen);
  if (text) outtext(l.con, *text, l.toScreen);
  outchar(l.con, '"', l.toScreen);
}

// The comment or the category after the disk line, or on a line of its own
// indented past the margin.
void commentpart(Listing& l, bool ownLine, int indent, const std::optional<std::string>& text,
                 std::string_view before, std::string_view after) {
  if (ownLine) {
    newline(l.con, l.toScreen);
    putspaces(l.con, static_cast<int16_t>(l.sink.leftMargin + indent), l.toScreen);
  }
  if (!text) return;
  outtext(l.con, before, l.toScreen);
  outtext(l.con, *text, l.toScreen);
  outtext(l.con, after, l.toScreen);
}

void commentfields(Listing& l, const CommentLayout& c) {
  if (l.sink.exportMode) {
    static const std::optional<std::string> none;
    // Both fields are written for a disk without a comment entry too, so that each export line has
    // the same number of fields.
    outchar(l.con, l.sink.separator, l.toScreen);
    quoted(l, c.entry ? c.entry->comment : none);
    outchar(l.con, l.sink.separator, l.toScreen);
    quoted(l, c.entry ? c.entry->category : none);
    return;
  }
  if (!c.entry) return;
  // The indents and the blanks must agree with the widths that layout adds up.
  commentpart(l, c.commentOwnLine, 3, c.entry->comment, "  ", "");
  commentpart(l, c.categoryOwnLine, 2, c.entry->category, "  (", ")");
}

// Only the report stream is asked for errors; output to the screen never counts as failed.
bool streamfailed(const Listing& l) { return !l.toScreen && l.con.report && l.con.report->error(); }

// The disk lines; false when a write failed.
bool listdisks(Listing& l, const std::vector<uint16_t>& order) {
  Host& host = l.con.host;
  for (uint16_t d : order) {
    CommentLayout c = layout(l, d);
    pagebreak(l, c);
    if (streamfailed(l)) return false;
    if (host.breakraised()) {
      outtext(l.con, "Abort printing (Y/N)? ", 1);
      bool stop = askyesno(l.con, -1);
      // Cleared after a "no" as well, or the question would come back at the next disk.
      host.clearbreak();
      // Stopping at the user's wish is not a write failure, so the caller still finishes the page.
      if (stop) return true;
    }
    putspaces(l.con, static_cast<int16_t>(l.sink.leftMargin), l.toScreen);
    diskline(l, l.cat.disks[d]);
    if (l.comments) commentfields(l, c);
    newline(l.con, l.toScreen);
    // Lets a Ctrl-C typed meanwhile raise the break.
    host.keyboard().keystatus();
    if (streamfailed(l)) return false;
    ++l.lines;
  }
  return true;
}

}  // namespace

void vollist(Console& con, const Config& cfg, Catalogue& cat, OutputSink& sink,
             const DriveCheck& check, const DateTime& start, uint16_t& volumeSortOption,
             int quick) {
  if (!quick && !asksortoption(con, volumeSortOption)) return;
  if (volumeSortOption > VolumeByDate && volumeSortOption != VolumeUnsorted) {
    showmessage(con, "Invalid sort option", 0);
    return;
  }
  // The order takes two bytes per disk, so 1000 disks need 2000 bytes free.
  if (static_cast<uint64_t>(cat.numDisks) * sizeof(uint16_t) > con.host.availablememory()) {
    showmessage(con, "Out of core in routine vollist", 0);
    return;
  }
  std::vector<uint16_t> order(cat.numDisks);
  // Sorting moves disk numbers only; the catalogue keeps its own order, which is also what an
  // unsorted list shows.
  for (uint16_t d = 0; d < cat.numDisks; ++d) order[d] = d;
  if (volumeSortOption != VolumeUnsorted)
    qsort(con, order,
          [&](uint16_t a, uint16_t b) { return cmpdisks(cat, volumeSortOption, a, b); });

  Listing l{con, cfg, cat, sink, start};
  // A quick listing leaves comments false, and layout then never looks at workList, so the map
  // need not be set up.
  if (!quick) {
    outtext(con, "Print comments? (Y/N): ", 1);
    // The map needs a slot per disk, which a file limit below the disk
    // limit would not give.
    if (cat.workList.size() < cat.numDisks) cat.workList.resize(cat.numDisks);
    for (uint16_t d = 0; d < cat.numDisks; ++d) cat.workList[d] = NoCommentEntry;
    l.comments = askyesno(con, 0);
    if (l.comments) mapcomments(cat);
  }

  sink.pageLines = static_cast<uint16_t>(cfg.linesPerPage);
  sink.leftMargin = static_cast<uint16_t>(cfg.leftMargin);
  sink.lineWidth = static_cast<uint16_t>(cfg.printerWidth);
  // A true result means that there is no output to write to, so nothing has to be closed.
  if (openoutput(con, sink, check,
                 {.forceScreen = quick != 0, .fitScreen = true, .allowExport = true}))
    return;
  if (sink.dest == 'P') readyprinter(con);
  l.toScreen = sink.dest == 'S';
  // Starting with a full page makes pagebreak write the first heading before the first disk.
  l.lines = sink.headers ? sink.pageLines : 0;

  bool written = listdisks(l, order);
  // After a failed write the closing wait or form feed is left out, but the output is closed in
  // either case.
  if (written) {
    if (l.toScreen) {
      menuwait(con);
    } else if (sink.headers && !cfg.pauseAtPageEnd) {
      outtext(con, "\f\r", 0);
    }
  }
  closeoutput(con, sink, 0);
}

// The sort option is passed by reference, so an order chosen here is the one a later quick listing
// uses.
void vollist(Lister& l, int quick) {
  vollist(l.con, l.cfg, l.cat, l.sink, l.loader.drivecheck, l.start, l.volumeSortOption, quick);
}

}  // namespace dlr
