// The report destination of DLRLIST (printer, screen, disk file or export
// file), the small waits the reports share, and the page of the column
// listing that is formatted in memory and then printed row by row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/config/config.h"
#include "common/console/console.h"
#include "common/console/prompts.h"
#include "common/platform/replace.h"
#include "dlrlist/printdef.h"

namespace dlr {

/// Where the reports go. Between reports `stream` is the host's standard
/// output and no file is open.
struct OutputSink {
  /// 'P' printer, 'S' screen, 'D' disk file, 'E' export file; the last
  /// choice stays.
  char dest = 0;
  /// Where toScreen 0 output goes (null before the first report: the
  /// standard output); openoutput and closeoutput keep the Console's report
  /// pointer on the same stream.
  Stream* stream = nullptr;
  /// The printer or a device while a report runs on it.
  std::unique_ptr<Stream> file;
  /// A disk or export file while a report runs on it: written beside the
  /// file of that name, which it replaces when the report ends whole.
  std::unique_ptr<Replacement> replacing;
  uint16_t exportMode = 0;
  /// Titles, headings and (except on the screen) the printer control
  /// strings are produced.
  uint16_t headers = 1;
  char separator = 0;  // export field separator
  uint16_t pageLines = 0;
  uint16_t lineWidth = 0;  // printable columns, left margin not included
  uint16_t leftMargin = 0;
  uint16_t listingAborted = 0;
};

/// The three forms of the column listing: the file listing of menu keys 1
/// to 9, the backup check of key B and the disk covers of key C.
enum class ListingMode { Files, Backup, Covers };

/// The most column areas a page has.
constexpr int MaxListColumns = 10;

/// Spare bytes after each column area.
constexpr size_t ColumnSpare = 100;

/// One page of the column listing. Header lines run across the page; below
/// them each column has pageLines - headerLines cells of cellWidth
/// characters. A cell or header line is a zero-terminated text; an empty
/// cell prints nothing.
struct PageBuffer {
  uint16_t listColumns = 1;
  uint16_t cellWidth = 0;
  uint16_t headerLines = 0;
  /// (lineWidth + listColumns) x pageLines + listColumns x 100 bytes.
  std::vector<char> pageArea;
  /// Offsets of the columns' first cells in pageArea.
  std::array<size_t, MaxListColumns> columnArea{};
};

/// What a report asks of openoutput besides the destination.
struct OutputOptions {
  /// The screen, without the question.
  bool forceScreen = false;
  /// A report on the screen takes the screen's size.
  bool fitScreen = false;
  /// E, an export file, is offered.
  bool allowExport = false;
};

/// Chooses and opens the destination of a report. Returns 0 when the
/// report may start, 1 when the user cancelled or the destination could
/// not be opened (told why).
int openoutput(Console& con, OutputSink& sink, const DriveCheck& check,
               const OutputOptions& options);

/// Ends a report: closes the printer or file and puts the stream back on
/// standard output; a disk or export file then takes the place of the old
/// file of its name, which stays as it was when anything failed. Returns 1
/// after "Output error (full disk?)" (a write that failed, or a failing
/// close; the spooler's complaint on the line below it), shown with the
/// showmessage flags given (the volume list tells it below the text, the
/// others on the bottom row), else 0.
int closeoutput(Console& con, OutputSink& sink, int messageFlags = MsgBottomRow);

/// "Ready printer" on the bottom row, a key, then the row wiped.
void readyprinter(Console& con);
/// "--More--" and one key; Ctrl-C there raises the break. Clears the screen.
void morewait(Console& con);
/// "Hit any key for main menu..." and one key.
void menuwait(Console& con);

/// Allocates the page for the sink's geometry and page.listColumns (1 to
/// 10) and clears it. False when it is larger than the host can give.
bool allocatepage(Host& host, PageBuffer& page, const OutputSink& sink);
void freepage(PageBuffer& page);
/// Clears the page to zero bytes, with no header lines.
void clearpage(PageBuffer& page);
/// Stores header line headerLines (cut at lineWidth) and counts it. False
/// when the page has no room for it.
bool addheaderline(PageBuffer& page, const OutputSink& sink, std::string_view text);
/// Places the column areas below the header lines.
void placecolumns(PageBuffer& page, const OutputSink& sink);
/// Stores the text of row `row` of column `column`, cut at cellWidth; an
/// empty text empties the cell. Cells outside the page are not written.
void putcell(PageBuffer& page, const OutputSink& sink, int column, int row, std::string_view text);
/// The text of a cell; empty for an empty cell or one outside the page.
std::string_view cellat(const PageBuffer& page, const OutputSink& sink, int column, int row);

/// Prints the page to the stream (toScreen 0) or the screen; the covers
/// mode frames it as a disk cover. columnsStarted counts the column areas the report
/// has started. Returns early when the stream's error indicator is set (the
/// caller reports it) and when the user confirms the abort question
/// (sink.listingAborted set).
void emitpage(Console& con, const Config& cfg, OutputSink& sink, const PrinterDefinition& def,
              const PageBuffer& page, int toScreen, ListingMode mode, int columnsStarted);

}  // namespace dlr
