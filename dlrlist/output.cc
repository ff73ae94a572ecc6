#include "dlrlist/output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/console/prompts.h"
#include "common/platform/replace.h"

namespace dlr {

namespace {

constexpr int FileNameSize = 50;
constexpr uint16_t ExportLineWidth = 63000;
constexpr int CtrlC = 3;

Stream& standardoutput(Console& con) { return con.host.standardoutput(); }

// Output calls with toScreen 0 get only the Console, while emitpage and endreport look for errors
// on the sink's stream. Setting both together makes the error check look at the stream that was
// written.
void setstream(Console& con, OutputSink& sink, Stream* s) {
  sink.stream = s;
  con.report = s;
}

Stream& streamof(Console& con, const OutputSink& sink) {
  return sink.stream ? *sink.stream : standardoutput(con);
}

/// The message with the showmessage flags; a reason the device gave, when
/// there is one, on the line below it (the screen scrolls when the message
/// is on the bottom row), and the wait for a key behind the reason.
void showfailure(Console& con, std::string_view message, const std::string& reason, int flags) {
  if (reason.empty()) {
    showmessage(con, message, flags);
    return;
  }
  // The wait is left to the second message, so that one key press answers both lines.
  showmessage(con, message, flags | MsgNoWait);
  newline(con, 1);
  showmessage(con, reason, flags | MsgNoBeep | MsgNoLineEnd);
}

/// One key press. An extended key is read whole, so that its scan code
/// does not come back as the answer to the next prompt.
int readanykey(Console& con) {
  int c = readchar(con);
  if (c == 0) readchar(con);
  return c;
}

/// Asks for the disk or export file name until confirmoverwrite lets it be
/// written. None after ESC or an empty answer ("What?").
std::optional<std::string> askfilename(Console& con, const DriveCheck& check) {
  for (;;) {
    outtext(con, "\nEnter disk file name: ", 1);
    std::optional<std::string> name = getname(con, FileNameSize, 1);
    // Tested first, so that ESC cancels without "What?".
    if (con.commandAborted) return std::nullopt;
    if (!name) {
      complainwhat(con);
      return std::nullopt;
    }
    if (!confirmoverwrite(con, check, *name)) return name;
  }
}

/// Everything up to the open; the file name is empty for the screen.
int choosedestination(Console& con, OutputSink& sink, const DriveCheck& check,
                      const OutputOptions& options, std::string& name) {
  if (options.forceScreen) {
    sink.dest = 'S';
  } else {
    outtext(con,
            options.allowExport ? "Output to Printer, Screen, Disk or Export (P/S/D/E)? "
                                : "Output to Printer, Screen or Disk (P/S/D)? ",
            1);
    sink.dest = static_cast<char>(getreply(con));
  }
  sink.exportMode = 0;
  sink.headers = 1;

  switch (sink.dest) {
    case 'P':
      name = "PRN";
      return 0;
    case 'S':
      sink.leftMargin = 0;
      if (options.fitScreen) {
        sink.pageLines = static_cast<uint16_t>(con.screenRows - 1);
        sink.lineWidth = static_cast<uint16_t>(con.screenColumns - 1);
      }
      return 0;
    case 'E':
      if (!options.allowExport) break;
      sink.exportMode = 1;
      sink.headers = 0;
      sink.leftMargin = 0;
      sink.lineWidth = ExportLineWidth;
      outtext(con, "Enter character to use as field separator (comma, space, tab, etc): ", 1);
      sink.separator = static_cast<char>(getreply(con));
      if (sink.separator == pckey::Esc) return 1;
      [[fallthrough]];
    case 'D': {
      std::optional<std::string> typed = askfilename(con, check);
      if (!typed) return 1;
      name = *typed;
      if (sink.dest == 'E') return 0;
      outtext(con, "Do you want headers in disk file? (Y/N) ", 1);
      sink.headers = static_cast<uint16_t>(askyesno(con, 1));
      if (sink.leftMargin > 0) {
        outtext(con, "Do you want left margin allowance in disk file? (Y/N) ", 1);
        if (!askyesno(con, sink.headers)) sink.leftMargin = 0;
      }
      return 0;
    }
    default:
      break;
  }
  complainwhat(con);
  return 1;
}

/// The printer, or the named disk or export file: a file is written beside
/// the old one of its name (closeoutput puts it in place), a device such as
/// /dev/null in place. Null when it cannot be opened.
Stream* openreport(Console& con, OutputSink& sink, const std::string& name, std::string& why) {
  Files& files = con.host.files();
  if (sink.dest == 'P') {
    sink.file = con.host.openprinter(why);
  } else if (isdevice(files, name)) {
    sink.file = files.open(name, OpenMode::WriteText);
  } else {
    auto replacing = std::make_unique<Replacement>(files, OpenMode::WriteText);
    if (replacing->begin(name) != ReplaceStatus::Done) return nullptr;
    sink.replacing = std::move(replacing);
    return &sink.replacing->stream();
  }
  return sink.file.get();
}

int opendestination(Console& con, OutputSink& sink, const DriveCheck& check,
                    const OutputOptions& options) {
  std::string name;
  if (choosedestination(con, sink, check, options, name)) return 1;
  sink.file.reset();
  sink.replacing.reset();
  if (sink.dest == 'S') {
    setstream(con, sink, &standardoutput(con));
  } else {
    if (sink.dest != 'P' && checkdriveready(con, check, name)) return 1;
    std::string why;
    Stream* opened = openreport(con, sink, name, why);
    if (!opened) {
      setstream(con, sink, &standardoutput(con));
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "Unable to open %s for output",
                    name.c_str());
      showfailure(con, con.messageBuffer, why, 0);
      return 1;
    }
    setstream(con, sink, opened);
  }
  sink.stream->clearerror();
  con.host.clearbreak();
  return 0;
}

/// n blanks; nothing for n <= 0.
void spaces(Console& con, int n, int toScreen) {
  while (n > 0) {
    // The count is 16 bits wide, so a long run goes out in pieces: 40000 blanks become 32767 and
    // then 7233.
    int16_t part = static_cast<int16_t>(std::min(n, 0x7FFF));
    putspaces(con, part, toScreen);
    n -= part;
  }
}

/// The character n times, as data (a box character is never a control).
void repeat(Console& con, uint8_t c, int n, int toScreen) {
  if (n > 0) outfield(con, n, std::string(static_cast<size_t>(n), static_cast<char>(c)), toScreen);
}

void boxchar(Console& con, uint8_t c, int toScreen) {
  outfield(con, 1, std::string(1, static_cast<char>(c)), toScreen);
}

void frameline(Console& con, const OutputSink& sink, uint8_t left, uint8_t top, uint8_t right,
               int toScreen) {
  spaces(con, sink.leftMargin, toScreen);
  boxchar(con, left, toScreen);
  repeat(con, top, sink.lineWidth + 2, toScreen);
  boxchar(con, right, toScreen);
  newline(con, toScreen);
}

/// One printed row of a page: on the screen each piece goes through the
/// Console as it comes; to the printer or a file, whose stream gets the
/// same bytes, the row goes out in one piece with its line end.
class RowWriter {
 public:
  RowWriter(Console& con, int toScreen) : con(con), toScreen(toScreen) {}
  void spaces(int n) {
    if (toScreen)
      dlr::spaces(con, n, toScreen);
    else if (n > 0)
      line.append(static_cast<size_t>(n), ' ');
  }
  void box(uint8_t c) {
    if (toScreen)
      boxchar(con, c, toScreen);
    else
      line += static_cast<char>(c);
  }
  void text(std::string_view t) {
    if (toScreen)
      outtext(con, t, toScreen);
    else
      line += t;
  }
  void end() {
    if (toScreen) {
      newline(con, toScreen);
      return;
    }
    line += '\n';
    outtext(con, line, 0);
    line.clear();
  }

 private:
  Console& con;
  int toScreen;
  std::string line;
};

/// Bytes of the page from an offset, bounded by the end of the block.
std::string_view textat(const PageBuffer& page, size_t offset, size_t max) {
  if (offset >= page.pageArea.size()) return {};
  const char* p = page.pageArea.data() + offset;
  size_t room = std::min(max, page.pageArea.size() - offset);
  return std::string_view(p, strnlen(p, room));
}

size_t celloffset(const PageBuffer& page, int column, int row) {
  return page.columnArea[static_cast<size_t>(column)] +
         static_cast<size_t>(row) * (page.cellWidth + 1u);
}

// The order of the tests matters: column and row are proved in range before celloffset uses them
// as an index and an unsigned factor. The last test measures the cell's end, terminating zero
// included, against the block as it is now, so a freed page has no cells.
bool cellinpage(const PageBuffer& page, const OutputSink& sink, int column, int row) {
  return column >= 0 && column < page.listColumns && column < MaxListColumns && row >= 0 &&
         row < static_cast<int>(sink.pageLines) - page.headerLines &&
         celloffset(page, column, row) + page.cellWidth + 1u <= page.pageArea.size();
}

}  // namespace

int openoutput(Console& con, OutputSink& sink, const DriveCheck& check,
               const OutputOptions& options) {
  int result = opendestination(con, sink, check, options);
  placecursor(con);
  return result;
}

namespace {

/// Closes the printer or file, and puts a disk or export file in place of
/// the old one when it is whole; false when a write, the close or the
/// replacement failed, with what the device said about it in `complaint`.
bool endreport(Console& con, OutputSink& sink, std::string& complaint) {
  bool ok = !streamof(con, sink).error();
  setstream(con, sink, &standardoutput(con));
  if (sink.file) {
    if (!sink.file->close()) ok = false;
    if (!ok) complaint = sink.file->complaint();
    sink.file.reset();
  }
  if (sink.replacing) {
    if (ok)
      ok = sink.replacing->finish() == ReplaceStatus::Done;
    else
      sink.replacing->abandon();
    sink.replacing.reset();
  }
  return ok;
}

}  // namespace

int closeoutput(Console& con, OutputSink& sink, int messageFlags) {
  std::string complaint;
  if (endreport(con, sink, complaint)) return 0;
  showfailure(con, "Output error (full disk?)", complaint, messageFlags);
  return 1;
}

void readyprinter(Console& con) {
  showmessage(con, "Ready printer", MsgBottomRow | MsgNoBeep);
  linestart(con);
  cleareol(con, 1);
}

void morewait(Console& con) {
  outtext(con, "--More--", 1);
  placecursor(con);
  // Ctrl-C arrives as an ordinary character here, so the break is raised by hand. An extended key
  // comes back as 0, so a scan code of 3 is not taken for Ctrl-C.
  if (readanykey(con) == CtrlC) con.host.raisebreak();
  clearscreen(con, 1);
}

void menuwait(Console& con) {
  outtext(con, "Hit any key for main menu...", 1);
  placecursor(con);
  readanykey(con);
}

bool allocatepage(Host& host, PageBuffer& page, const OutputSink& sink) {
  if (page.listColumns < 1 || page.listColumns > MaxListColumns) return false;
  uint64_t size = (uint64_t{sink.lineWidth} + page.listColumns) * sink.pageLines +
                  page.listColumns * ColumnSpare;
  if (size > host.availablememory()) return false;
  page.pageArea.assign(static_cast<size_t>(size), 0);
  page.headerLines = 0;
  page.columnArea.fill(0);
  return true;
}

void freepage(PageBuffer& page) {
  page.pageArea.clear();
  page.pageArea.shrink_to_fit();
  page.headerLines = 0;
}

// columnArea keeps the offsets of the previous page, so placecolumns has to run again once the new
// header lines are in.
void clearpage(PageBuffer& page) {
  std::fill(page.pageArea.begin(), page.pageArea.end(), 0);
  page.headerLines = 0;
}

bool addheaderline(PageBuffer& page, const OutputSink& sink, std::string_view text) {
  size_t slot = sink.lineWidth + 1u;
  size_t offset = page.headerLines * slot;
  if (offset + slot > page.pageArea.size()) return false;
  size_t n = std::min(text.size(), static_cast<size_t>(sink.lineWidth));
  std::memcpy(page.pageArea.data() + offset, text.data(), n);
  page.pageArea[offset + n] = 0;
  ++page.headerLines;
  return true;
}

// Call it after the last addheaderline and before the first putcell: a header line added later
// would overwrite the start of column 0. With one header line, 4 page lines, lineWidth 16 and
// cellWidth 4, the columns start at 17, 132 and 247, which is 3 x 5 + 100 = 115 bytes apart.
void placecolumns(PageBuffer& page, const OutputSink& sink) {
  size_t rows = sink.pageLines > page.headerLines ? sink.pageLines - page.headerLines : 0u;
  size_t area = page.headerLines * (sink.lineWidth + 1u);
  for (size_t c = 0; c < MaxListColumns; ++c) {
    page.columnArea[c] = area;
    area += (page.cellWidth + 1u) * rows + ColumnSpare;
  }
}

void putcell(PageBuffer& page, const OutputSink& sink, int column, int row, std::string_view text) {
  if (!cellinpage(page, sink, column, row)) return;
  char* p = page.pageArea.data() + celloffset(page, column, row);
  size_t n = std::min(text.size(), static_cast<size_t>(page.cellWidth));
  // An empty string_view may hold a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(p, text.data(), n);
  p[n] = 0;
}

// The view points into pageArea, so it lasts only until the cell is rewritten or the page is
// cleared, reallocated or freed.
std::string_view cellat(const PageBuffer& page, const OutputSink& sink, int column, int row) {
  if (!cellinpage(page, sink, column, row)) return {};
  return textat(page, celloffset(page, column, row), page.cellWidth);
}

void emitpage(Console& con, const Config& cfg, OutputSink& sink, const PrinterDefinition& def,
              const PageBuffer& page, int toScreen, ListingMode mode, int columnsStarted) {
  bool cover = mode == ListingMode::Covers;
  bool rightside = cover && def.boxSide != ' ';
  Stream& out = streamof(con, sink);
  if (sink.dest == 'P' && columnsStarted >= 2 && (cfg.pauseAtPageEnd || advancebyhand(def)))
    readyprinter(con);

  if (cover) frameline(con, sink, def.boxUpperLeft, def.boxTop, def.boxUpperRight, toScreen);

  if (sink.headers) {
    for (int k = 0; k < page.headerLines; ++k) {
      std::string_view line = textat(page, k * (sink.lineWidth + 1u), sink.lineWidth);
      spaces(con, sink.leftMargin, toScreen);
      if (cover) {
        boxchar(con, def.boxSide, toScreen);
        spaces(con, 1, toScreen);
      }
      outfield(con, static_cast<int>(line.size()), line, toScreen);
      if (rightside) {
        spaces(con, sink.lineWidth + 1 - static_cast<int>(line.size()), toScreen);
        boxchar(con, def.boxSide, toScreen);
      }
      newline(con, toScreen);
    }
  }

  int rows = static_cast<int>(sink.pageLines) - page.headerLines;
  int columns = std::min<int>(page.listColumns, MaxListColumns);
  RowWriter row(con, toScreen);
  for (int r = 0; r < rows; ++r) {
    row.spaces(sink.leftMargin);
    if (cover) {
      row.box(def.boxSide);
      row.spaces(1);
    }
    // The row ends after its last non-empty cell: no trailing blanks.
    std::array<std::string_view, MaxListColumns> cells;
    int used = 0;
    for (int c = 0; c < columns; ++c)
      if (!(cells[static_cast<size_t>(c)] = cellat(page, sink, c, r)).empty()) used = c + 1;
    int previous = 0;
    for (int c = 0; c < used; ++c) {
      std::string_view text = cells[static_cast<size_t>(c)];
      if (c >= 1) row.spaces(page.cellWidth + 2 - previous);
      row.text(text);
      previous = static_cast<int>(text.size());
    }
    if (rightside) {
      int fill = (used >= 1 ? page.cellWidth - previous : -2) +
                 (page.cellWidth + 2) * (page.listColumns - used) + 1;
      row.spaces(fill);
      row.box(def.boxSide);
    }
    row.end();
    if (out.error()) return;
    con.host.keyboard().keystatus();
    if (con.host.breakraised()) {
      showmessage(con, "Abort printing (Y/N)? ", MsgBottomRow | MsgNoBeep | MsgNoWait);
      con.host.clearbreak();
      if (askyesno(con, -1)) {
        sink.listingAborted = 1;
        return;
      }
    }
  }

  if (cover) {
    frameline(con, sink, def.boxLowerLeft, def.boxTop, def.boxLowerRight, toScreen);
    if (!toScreen && !advancebyhand(def)) outtext(con, def.coverPageAdvance, 0);
  }
}

}  // namespace dlr
