/*
 * Checks how a report destination is chosen and closed and how a formatted page is printed, on a
 * fake host whose keys, screen, files and printer are plain data. The first fixture scripts keys
 * for openoutput, writes report lines through the console and compares the file, spool or screen
 * text after closeoutput. The second adds a small page and puts a memory stream in place of an
 * opened destination, so that emitpage can run without openoutput. Loading new keys also empties
 * the captured screen, so a test has to look at earlier messages first.
 */
#include "dlrlist/output.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"
#include "tests/support/hosttest.h"
#include "tests/support/limitedstream.h"
#include "tests/support/transcript.h"

namespace dlr {
namespace {

class OutputTest : public HostConsoleTest<Config> {
 protected:
  OutputTest() {
    sink.pageLines = 60;
    sink.lineWidth = 80;
  }

  /// openoutput on the keys; every key must be read.
  int open(const std::string& script, int forceScreen = 0, int fitScreen = 0, int allowExport = 0) {
    keys(script);
    int result =
        openoutput(con, sink, DriveCheck{}, {forceScreen != 0, fitScreen != 0, allowExport != 0});
    EXPECT_EQ(host.keys.pos, script.size()) << shown();
    return result;
  }
  // Hides the base class function of the same name in order to empty the screen text as well;
  // shown and shows therefore see only what was written since the last call.
  void keys(const std::string& script) {
    FakeConsole::keys(script);
    host.screen.bytes.clear();
  }
  /// Writes a report line to the sink the way the reports do.
  void report(const std::string& text) {
    outtext(con, text, 0);
    newline(con, 0);
  }
  /// The screen without the escape sequences of colours and the cursor.
  std::string shown() const { return withoutescapes(host.screen.bytes); }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }
  /// Between reports the sink has no file and writes to standard output.
  bool onstandardoutput() {
    Stream* out = &host.standardoutput();
    return (!sink.stream || sink.stream == out) && con.report == out && !sink.file;
  }

  OutputSink sink;
  MemoryDir dir{host.memfiles, "/X:"};
};

TEST_F(OutputTest, DiskFileAsksHeadersAndMarginAndWritesCrLf) {
  sink.leftMargin = 5;
  // D picks the disk file, the first Enter ends the name, N refuses headers and the last Enter
  // takes the offered margin answer. That default repeats the N, which is why the margin of 5 ends
  // as 0.
  ASSERT_EQ(open("DX:LIST.TXT\rN\r"), 0) << shown();
  EXPECT_TRUE(
      shows("Output to Printer, Screen or Disk (P/S/D)? D\r\n\r\nEnter disk file name: X:LIST.TXT"))
      << shown();
  EXPECT_TRUE(shows("Do you want headers in disk file? (Y/N) Y\bN\r\n")) << shown();
  // The margin question defaults to the headers answer.
  EXPECT_TRUE(shows("Do you want left margin allowance in disk file? (Y/N) N\b")) << shown();
  EXPECT_EQ(sink.dest, 'D');
  EXPECT_EQ(sink.headers, 0);
  EXPECT_EQ(sink.leftMargin, 0);
  EXPECT_EQ(sink.exportMode, 0);
  EXPECT_EQ(con.report, sink.stream);
  report("first");
  report("second");
  EXPECT_EQ(closeoutput(con, sink), 0);
  EXPECT_TRUE(onstandardoutput());
  EXPECT_EQ(dir.read("LIST.TXT"), "first\r\nsecond\r\n");
  EXPECT_EQ(host.out.data, "");
}

TEST_F(OutputTest, DiskFileWithoutMarginSkipsTheMarginQuestion) {
  ASSERT_EQ(open("dX:LIST.TXT\r\r"), 0) << shown();
  EXPECT_EQ(sink.headers, 1);
  EXPECT_FALSE(shows("left margin")) << shown();
  sink.leftMargin = 3;
  closeoutput(con, sink);
  // The close above has put LIST.TXT in place, so the name now meets an existing file. The first Y
  // allows overwriting, the second asks for headers, and Enter takes that Y for the margin too,
  // which keeps the 3.
  ASSERT_EQ(open("DX:LIST.TXT\rYY\r"), 0) << shown();
  EXPECT_TRUE(shows("File X:LIST.TXT already exists, OK to overwrite it (Y/N)? ")) << shown();
  EXPECT_EQ(sink.leftMargin, 3);
  closeoutput(con, sink);
}

TEST_F(OutputTest, RefusedOverwriteAsksForTheNameAgain) {
  dir.write("OLD.TXT", "keep");
  ASSERT_EQ(open("DX:OLD.TXT\rNX:NEW.TXT\rY"), 0) << shown();
  size_t first = shown().find("Enter disk file name: ");
  EXPECT_NE(shown().find("Enter disk file name: ", first + 1), std::string::npos) << shown();
  report("new");
  EXPECT_EQ(closeoutput(con, sink), 0);
  EXPECT_EQ(dir.read("OLD.TXT"), "keep");
  EXPECT_EQ(dir.read("NEW.TXT"), "new\r\n");
}

TEST_F(OutputTest, ExportAsksOnlyTheSeparator) {
  sink.leftMargin = 4;
  // fitScreen is on as well, yet pageLines must stay 60 because that option acts on the screen
  // destination only; an export sets the line width to 63000 instead.
  ASSERT_EQ(open("E;X:VOLS.TXT\r", 0, 1, 1), 0) << shown();
  EXPECT_TRUE(
      shows("Output to Printer, Screen, Disk or Export (P/S/D/E)? E\r\n"
            "Enter character to use as field separator (comma, space, tab, etc): ;\r\n"))
      << shown();
  EXPECT_FALSE(shows("headers")) << shown();
  EXPECT_FALSE(shows("margin")) << shown();
  EXPECT_EQ(sink.exportMode, 1);
  EXPECT_EQ(sink.headers, 0);
  EXPECT_EQ(sink.separator, ';');
  EXPECT_EQ(sink.leftMargin, 0);
  EXPECT_EQ(sink.lineWidth, 63000);
  EXPECT_EQ(sink.pageLines, 60);
  report("A;B");
  EXPECT_EQ(closeoutput(con, sink), 0);
  EXPECT_EQ(dir.read("VOLS.TXT"), "A;B\r\n");
}

TEST_F(OutputTest, EscapesReturnWithoutMessage) {
  for (const char* script : {"E\x1b", "D\x1b", "E,\x1b"}) {
    EXPECT_EQ(open(script, 0, 0, 1), 1) << script;
    EXPECT_FALSE(shows("What?")) << script << "\n" << shown();
    EXPECT_FALSE(shows("\a")) << script;
    EXPECT_TRUE(onstandardoutput()) << script;
  }
}

TEST_F(OutputTest, UnknownAnswersSayWhat) {
  struct Case {
    const char* keys;
    int allowExport;
  };
  // In order: an unknown letter, ESC and Enter at the destination question, E where export is not
  // offered, and an empty disk file name. ESC counts as a wrong answer here, while at the later
  // questions it cancels.
  const Case cases[] = {{"Z", 1}, {"\x1b", 1}, {"\r", 1}, {"E", 0}, {"D\r", 1}};
  for (const Case& c : cases) {
    keys(c.keys);
    // "What?" drops the type-ahead, so its key wait meets the end of input.
    EXPECT_THROW(openoutput(con, sink, DriveCheck{}, {.allowExport = c.allowExport != 0}), FakeExit)
        << c.keys;
    EXPECT_TRUE(shows("What?")) << c.keys << "\n" << shown();
    EXPECT_TRUE(onstandardoutput());
  }
}

TEST_F(OutputTest, ScreenTakesTheScreenSizeOnlyWhenAskedTo) {
  sink.leftMargin = 6;
  ASSERT_EQ(open("S"), 0);
  EXPECT_EQ(sink.leftMargin, 0);
  EXPECT_EQ(sink.pageLines, 60);
  EXPECT_EQ(sink.lineWidth, 80);
  EXPECT_TRUE(onstandardoutput());
  ASSERT_EQ(open("", 1, 1), 0);
  EXPECT_EQ(sink.dest, 'S');
  EXPECT_FALSE(shows("Output to"));
  EXPECT_EQ(sink.pageLines, 24);
  EXPECT_EQ(sink.lineWidth, 79);
  EXPECT_EQ(closeoutput(con, sink), 0);
}

TEST_F(OutputTest, SuccessClearsTheBreakAndTheStreamError) {
  host.breakflag = true;
  host.out.failed = true;
  ASSERT_EQ(open("S"), 0);
  EXPECT_FALSE(host.breakflag);
  EXPECT_FALSE(host.out.error());
}

TEST_F(OutputTest, PrinterGoesToTheSpoolerWithoutDriveCheck) {
  ASSERT_EQ(open("p"), 0) << shown();
  EXPECT_EQ(host.memfiles.resets, 0);
  report("page");
  EXPECT_EQ(closeoutput(con, sink), 0);
  EXPECT_EQ(host.printed, "page\r\n");
  EXPECT_TRUE(onstandardoutput());
}

TEST_F(OutputTest, PrinterFailures) {
  host.printerbroken = true;
  EXPECT_EQ(open("P "), 1);
  EXPECT_TRUE(shows("Unable to open PRN for output - hit any key")) << shown();
  EXPECT_TRUE(onstandardoutput());

  host.printerbroken = false;
  host.spoolerfails = true;
  // A failing spooler does not stop the opening. The error comes to light in closeoutput, so the
  // key for its message is loaded only after the report is written.
  ASSERT_EQ(open("P"), 0);
  report("page");
  keys(" ");
  EXPECT_EQ(closeoutput(con, sink), 1);
  EXPECT_TRUE(shows("Output error (full disk?) - hit any key")) << shown();
  EXPECT_TRUE(shows("\a"));
  EXPECT_TRUE(onstandardoutput());
}

TEST_F(OutputTest, PrinterFailuresTellTheSpoolersReasonOnTheLineBelow) {
  host.printerbroken = true;
  host.printerwhy = "lp: command not found; DLRPRN can name a printer file or device";
  EXPECT_EQ(open("P "), 1);
  EXPECT_TRUE(
      shows("\r\nUnable to open PRN for output\r\n" + host.printerwhy + " - hit any key\r\n"))
      << shown();

  host.printerbroken = false;
  host.spoolerfails = true;
  host.spoolercomplaint = "lp: Error - no default destination available.";
  ASSERT_EQ(open("P"), 0);
  report("page");
  keys(" ");
  EXPECT_EQ(closeoutput(con, sink), 1);
  // On the bottom row: the line end scrolls the message up above the reason.
  EXPECT_EQ(host.screen.bytes,
            "\a\x1b[25;1H\x1b[1;37;40mOutput error (full "
            "disk?)\x1b[0;37;40m\x1b[K\r\n\x1b[25;1H\x1b[1;37;40m" +
                host.spoolercomplaint +
                "\x1b[0;37;40m\x1b[K\x1b[1;37;40m - hit any key\x1b[0;37;40m");
  EXPECT_EQ(host.keys.pos, host.keys.script.size());
}

TEST_F(OutputTest, DlrprnFileGetsEachReportAppended) {
  host.env["DLRPRN"] = dir.path("spool.txt");
  dir.write("spool.txt", "before\r\n");
  for (const char* line : {"one", "two"}) {
    ASSERT_EQ(open("P"), 0) << shown();
    report(line);
    EXPECT_EQ(closeoutput(con, sink), 0);
  }
  EXPECT_EQ(dir.read("spool.txt"), "before\r\none\r\ntwo\r\n");
  EXPECT_EQ(host.printed, "");
}

TEST_F(OutputTest, FileThatCannotBeCreated) {
  // The headers question is answered before the file is opened, so the script needs an Enter for
  // it ahead of the space that dismisses the failure message.
  ASSERT_EQ(open("DX:NODIR\\OUT.TXT\r\r "), 1) << shown();
  EXPECT_TRUE(shows("Unable to open X:NODIR\\OUT.TXT for output - hit any key")) << shown();
  EXPECT_TRUE(onstandardoutput());
}

TEST_F(OutputTest, WaitsAndTheBreakKey) {
  keys("x");
  morewait(con);
  EXPECT_TRUE(shows("--More--")) << shown();
  EXPECT_NE(host.screen.bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_FALSE(host.breakflag);
  keys("\x03");
  morewait(con);
  EXPECT_TRUE(host.breakflag);

  keys("x");
  menuwait(con);
  EXPECT_TRUE(shows("Hit any key for main menu...")) << shown();
  EXPECT_EQ(host.keys.pos, 1u);

  // An extended key is one key press: its scan code is not left behind.
  for (void (*wait)(Console&) : {morewait, menuwait}) {
    // The length is given because a string built from the bare literal would end at its zero byte
    // and leave an empty script.
    keys(std::string("\0H", 2));
    wait(con);
    EXPECT_EQ(host.keys.pos, 2u);
  }

  keys("x");
  readyprinter(con);
  EXPECT_TRUE(shows("Ready printer - hit any key")) << shown();
  EXPECT_FALSE(shows("\a"));
  EXPECT_EQ(host.keys.pos, 1u);
}

/// A page of three columns of four characters, printed to a memory stream.
class PageTest : public OutputTest {
 protected:
  PageTest() {
    sink.dest = 'D';
    sink.pageLines = 4;
    sink.leftMargin = 2;
    page.listColumns = 3;
    page.cellWidth = 4;
    // Columns start cellWidth + 2 apart and the last one needs no gap, so the line width is (4 +
    // 2) x 3 - 2 = 16. This and listColumns have to be set before allocatepage, which takes the
    // block size from them.
    sink.lineWidth = (page.cellWidth + 2) * page.listColumns - 2;
    EXPECT_TRUE(allocatepage(host, page, sink));
    con.report = sink.stream = &printed;
    def.boxSide = '|';
    def.boxTop = '-';
    def.boxUpperLeft = '<';
    def.boxUpperRight = '>';
    def.boxLowerLeft = '[';
    def.boxLowerRight = ']';
    def.coverPageAdvance = "\f";
  }
  /// Header "TITLE"; row 0 full, row 1 only its first cell, row 2 only the
  /// middle one.
  void fill() {
    // The order matters: placecolumns starts the cells below the header lines counted so far, so
    // the header has to go in before it and the cells after it.
    clearpage(page);
    addheaderline(page, sink, "TITLE");
    placecolumns(page, sink);
    putcell(page, sink, 0, 0, "A");
    putcell(page, sink, 1, 0, "BB");
    putcell(page, sink, 2, 0, "C");
    putcell(page, sink, 0, 1, "AAAA");
    putcell(page, sink, 1, 2, "B");
  }
  void emit(ListingMode mode, int toScreen = 0, int columnsStarted = 1) {
    emitpage(con, cfg, sink, def, page, toScreen, mode, columnsStarted);
  }

  MemoryStream printed;
  PageBuffer page;
  PrinterDefinition def;
};

TEST_F(PageTest, RowsEndAfterTheirLastCell) {
  fill();
  emit(ListingMode::Files);
  // Lines start with the margin of 2, and columns are 6 apart. The lone cell of row 2 is in column
  // 1, so 2 + 6 = 8 blanks come before the B; no blanks follow the last cell of a row.
  EXPECT_EQ(printed.data,
            "  TITLE\n"
            "  A     BB    C\n"
            "  AAAA\n"
            "        B\n");
  EXPECT_EQ(sink.listingAborted, 0);
}

TEST_F(PageTest, HeadersOffPrintsOnlyTheRows) {
  fill();
  sink.headers = 0;
  emit(ListingMode::Files);
  EXPECT_EQ(printed.data, "  A     BB    C\n  AAAA\n        B\n");
}

TEST_F(PageTest, CoverFramesEveryLineToTheSameColumn) {
  fill();
  emit(ListingMode::Covers);
  // Inside, the frame is 18 wide: the 16 characters of the page line and a blank on both sides.
  // Short lines are filled up here, unlike in the plain listing, so that the right side lines up.
  EXPECT_EQ(printed.data,
            "  <------------------>\n"
            "  | TITLE            |\n"
            "  | A     BB    C    |\n"
            "  | AAAA             |\n"
            "  |       B          |\n"
            "  [------------------]\n"
            "\f");
}

TEST_F(PageTest, CoverWithBlankSideAndAdvanceByHand) {
  fill();
  def.boxSide = ' ';
  // One zero byte turns the advance off; assigning a literal would stop at the zero and give an
  // empty string instead. With a blank side the lines are not filled up either.
  def.coverPageAdvance = std::string(1, '\0');
  emit(ListingMode::Covers);
  EXPECT_EQ(printed.data,
            "  <------------------>\n"
            "    TITLE\n"
            "    A     BB    C\n"
            "    AAAA\n"
            "          B\n"
            "  [------------------]\n");
}

TEST_F(PageTest, EmptyRowKeepsTheFrame) {
  clearpage(page);
  placecolumns(page, sink);
  putcell(page, sink, 0, 3, "X");
  emit(ListingMode::Covers);
  EXPECT_EQ(printed.data,
            "  <------------------>\n"
            "  |                  |\n"
            "  |                  |\n"
            "  |                  |\n"
            "  | X                |\n"
            "  [------------------]\n"
            "\f");
}

TEST_F(PageTest, ScreenGetsThePageAndNoAdvance) {
  fill();
  emit(ListingMode::Covers, 1);
  EXPECT_EQ(printed.data, "");
  EXPECT_TRUE(shows("| A     BB    C    |")) << shown();
  EXPECT_FALSE(shows("\f"));
}

TEST_F(PageTest, FailingStreamStopsThePageAndReportsOnClose) {
  auto failing = std::make_unique<LimitedStream>(std::make_unique<MemoryStream>(), 12);
  // The raw pointer has to be taken before the move below empties failing. Once sink.file owns the
  // stream, closeoutput can end it like an opened destination.
  sink.stream = con.report = failing.get();
  sink.file = std::move(failing);
  fill();
  keys("\x03Y");  // never reached: the page stops at the failing line
  emit(ListingMode::Files);
  EXPECT_EQ(host.keys.pos, 0u);
  EXPECT_TRUE(sink.stream->error());
  keys(" ");
  EXPECT_EQ(closeoutput(con, sink), 1);
  EXPECT_TRUE(shows("Output error (full disk?) - hit any key")) << shown();
  EXPECT_TRUE(onstandardoutput());
}

TEST_F(PageTest, BreakAsksWhetherToAbort) {
  fill();
  keys("\x03Y");
  emit(ListingMode::Files);
  EXPECT_TRUE(shows("Abort printing (Y/N)? ")) << shown();
  EXPECT_EQ(sink.listingAborted, 1);
  EXPECT_FALSE(host.breakflag);
  // The break takes effect only once the first row of cells is out, not after the title, so two
  // lines are printed when Y stops the page.
  EXPECT_EQ(printed.data, "  TITLE\n  A     BB    C\n");

  printed.data.clear();
  sink.listingAborted = 0;
  keys("\x03N");
  emit(ListingMode::Files);
  EXPECT_EQ(sink.listingAborted, 0);
  EXPECT_FALSE(host.breakflag);
  EXPECT_EQ(printed.data, "  TITLE\n  A     BB    C\n  AAAA\n        B\n");
}

TEST_F(PageTest, ReadyPrinterBeforePages) {
  struct Case {
    char dest;
    int columnsStarted;
    int pause;
    bool byhand;
    bool asked;
  };
  // The wait is expected only on the printer, after the first column area, and with either the
  // pause setting or an advance by hand. The rows try in turn: first area, no reason to stop,
  // pause alone, advance by hand alone, and a disk file.
  const Case cases[] = {
      {'P', 1, 1, true, false}, {'P', 2, 0, false, false}, {'P', 2, 1, false, true},
      {'P', 3, 0, true, true},  {'D', 2, 1, true, false},
  };
  fill();
  for (const Case& c : cases) {
    sink.dest = c.dest;
    cfg.pauseAtPageEnd = static_cast<int16_t>(c.pause);
    def.coverPageAdvance = c.byhand ? std::string(1, '\0') : "\f";
    keys(c.asked ? " " : "");
    emit(ListingMode::Files, 0, c.columnsStarted);
    EXPECT_EQ(shows("Ready printer"), c.asked) << c.dest << c.columnsStarted << c.pause << c.byhand;
    EXPECT_EQ(host.keys.pos, host.keys.script.size());
  }
}

TEST_F(PageTest, CellsAreCutAndBounded) {
  clearpage(page);
  EXPECT_TRUE(addheaderline(page, sink, std::string(40, 'H')));
  placecolumns(page, sink);
  putcell(page, sink, 0, 0, "LONGER");
  // Column 3 is past the columns 0 to 2, and with one header line the cells have rows 0 to 2, so
  // this write and the next must be dropped.
  putcell(page, sink, 3, 0, "NONE");
  putcell(page, sink, 0, 3, "NONE");  // row 3 lies under the header line
  EXPECT_EQ(cellat(page, sink, 0, 0), "LONG");
  EXPECT_EQ(cellat(page, sink, 3, 0), "");
  EXPECT_EQ(cellat(page, sink, 0, 3), "");
  emit(ListingMode::Files);
  EXPECT_EQ(printed.data, "  " + std::string(16, 'H') + "\n  LONG\n  \n  \n");
  // Header lines never reach past the page block.
  while (addheaderline(page, sink, "H")) {
  }
  // A stored header line takes lineWidth + 1 bytes with its ending zero, so the block of 376 bytes
  // holds 376 / 17 = 22 of them, more than the 4 lines of the page.
  EXPECT_EQ(page.headerLines, page.pageArea.size() / (sink.lineWidth + 1u));
}

TEST_F(PageTest, PageSizeAndRefusals) {
  EXPECT_EQ(page.pageArea.size(), (16u + 3) * 4 + 3 * 100);
  for (uint16_t columns : {0, 11}) {
    page.listColumns = columns;
    EXPECT_FALSE(allocatepage(host, page, sink)) << columns;
  }
  page.listColumns = 10;
  sink.pageLines = 65535;
  sink.lineWidth = 65535;
  // The page would need 65545 x 65535 + 1000 = 4295492575 bytes. In 32 bits that wraps to 525279,
  // which would fit into this 1 MiB, so the refusal also shows that the size is not wrapped.
  host.memory = 1u << 20;
  EXPECT_FALSE(allocatepage(host, page, sink));
}

}  // namespace
}  // namespace dlr
