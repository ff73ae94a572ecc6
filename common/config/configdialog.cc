/*
 * Shows the configuration, asks for changes and keeps the catalogue tables allocated for the
 * limits in force. configure is the entry: it starts from defaults and a configuration file, or
 * from the current settings, and runs dialog, which repeats display and questions until the user
 * is content. applylimits then compares the limits with the saved ones and allocates new tables if
 * needed; when they don't fit, control goes back to dialog. Answers go straight into cfg, so there
 * is no way to cancel a round of questions. At the end the data is loaded or the user may save the
 * settings.
 */
#include "common/config/configdialog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/config/colourdialog.h"
#include "common/console/prompts.h"

namespace dlr {

namespace {

// Segments of the text buffers of the monochrome and the colour adapter on the PC.
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;

/// Exceptions shown on the first line, and on every continuation line.
constexpr size_t ExceptionsPerLine = 4;
/// Continuation lines start under the first entry.
constexpr int16_t ExceptionIndent = 19;

// Indexed by dateStyle, for the display as well as for the question, so the order must match the
// style numbers.
constexpr std::string_view DateStyleNames[] = {"mm/dd/yy", "dd/mm/yy", "yy/mm/dd", "01-Jan-87"};
// Unsigned, so that one comparison after a cast rejects negative styles along with those above 3.
constexpr uint16_t MaxDateStyle = 3;

/// The tables of a program that has not allocated any yet.
void droptables(Catalogue& cat) {
  cat.disks = {};
  cat.subdirs = {};
  cat.files = {};
  cat.workList = {};
  cat.workCount = cat.numDisks = cat.numSubdirs = cat.numFiles = 0;
  // Makes applylimits allocate tables even when the limits equal the saved ones.
  cat.allocated = false;
}

// An empty root has no first character to show, so drive A stands in for it.
char driveletter(const std::string& root) { return root.empty() ? 'A' : root[0]; }

void showexceptions(Console& con, const SpecList& exceptions) {
  if (exceptions.empty()) {
    outtext(con, "Exception list is empty\n", 1);
    return;
  }
  outtext(con, "  Exceptions list: ", 1);
  for (size_t i = 0; i < exceptions.size(); ++i) {
    // The break comes before an entry, not after one: nine exceptions give lines of 4, 4 and 1,
    // and exactly four leave no empty line behind. The indent of 19 is the length of the heading
    // above.
    if (i > 0 && i % ExceptionsPerLine == 0) {
      newline(con, 1);
      putspaces(con, ExceptionIndent, 1);
    }
    outtext(con, exceptions[i].name, 1);
    outtext(con, ".", 1);
    outtext(con, exceptions[i].ext, 1);
    outtext(con, "  ", 1);
  }
  newline(con, 1);
}

/// The whole configuration on one screen.
void display(Console& con, const Config& cfg) {
  outtext(con, "Current configuration info:\n", 1);
  outtext(con, "  Disks to be indexed will be read alternately from drive(s) ", 1);
  outchar(con, driveletter(cfg.driveRoot[0]), 1);
  outtext(con, " and ", 1);
  outchar(con, driveletter(cfg.driveRoot[1]), 1);

  outtext(con, "\n  Limit of ", 1);
  outlong(con, cfg.maxFiles, 6, 1);
  outtext(con, " files\n", 1);
  // "  Limit of " has 11 characters and the number after it a width of 6, so a width of 17 lines
  // these numbers up below it.
  outlong(con, cfg.maxSubdirs, 17, 1);
  outtext(con, " subdirectories\n", 1);
  outlong(con, cfg.maxDisks, 17, 1);
  outtext(con, " disks\n", 1);

  outtext(con,
          cfg.extractArc ? "  Information will be extracted from .ARC files\n"
                         : "  Information will not be extracted from .ARC files\n",
          1);
  outtext(con,
          cfg.makeBakFiles ? "  .BAK files will be created if necessary\n"
                           : "  .BAK files will not be created\n",
          1);

  outtext(con, "  Printer is ", 1);
  outint(con, cfg.printerWidth, 0, 1);
  outtext(con, " columns wide with ", 1);
  outint(con, cfg.linesPerPage, 0, 1);
  outtext(con, " printable lines per page\n", 1);
  outtext(con, "  Allow ", 1);
  outint(con, cfg.leftMargin, 0, 1);
  outtext(con, " columns for left margin\n", 1);

  // Raw mode is mentioned with DOS calls alone, although the flag keeps its value in the direct
  // modes.
  if (directvideo(con)) {
    outtext(con, "  Screen I/O uses direct video writes\n", 1);
  } else {
    outtext(con, "  Screen I/O uses DOS calls", 1);
    if (cfg.rawMode) outtext(con, " (raw mode)", 1);
    newline(con, 1);
  }

  if (cfg.oneLine) {
    outtext(con, "  All information will be printed on one line if possible\n", 1);
    if (cfg.truncateLines) outtext(con, "  Long lines will be truncated\n", 1);
  } else {
    outtext(con, "  Comments and categories, if printed, will be on separate lines\n", 1);
  }

  outtext(con, "  Information printed for each file:\n", 1);
  outtext(con, "    Name", 1);
  // Each text brings its own separator, so leaving out any of them still gives a correct list
  // after "Name". The .ARC entry starts a new line to keep the list within the screen width.
  const std::pair<int16_t, std::string_view> printed[] = {
      {cfg.printDupFlag, ", dup. flag"},   {cfg.printSize, ", size"},
      {cfg.printDate, ", date"},           {cfg.printTime, ", time"},
      {cfg.printSeconds, " (with secs)"},  {cfg.printVolume, ", volume"},
      {cfg.printSubdir, ", subdirectory"}, {cfg.printArcName, "\n    .ARC file name"},
      {cfg.printComment, ", comment"},     {cfg.printCategory, ", category"},
  };
  for (const auto& [on, text] : printed)
    if (on) outtext(con, text, 1);

  outtext(con, "\n  Dates are printed as ", 1);
  // As an unsigned number -1 becomes 65535, so a stray style of either sign is shown as style 0,
  // the one setdateorder would choose.
  auto style = static_cast<uint16_t>(cfg.dateStyle);
  outtext(con, DateStyleNames[style <= MaxDateStyle ? style : 0], 1);
  outtext(con,
          cfg.pauseAtPageEnd ? "\n  Printing will pause at page breaks\n"
                             : "\n  Printing will not pause at page breaks\n",
          1);
  outtext(con,
          cfg.expertMode ? "  Menu display off (expert mode)\n"
                         : "  Menu display on (non-expert mode)\n",
          1);
  outtext(con, cfg.ibmPfLayout ? "  PF key layout matches IBM PC\n" : "  Alternate PF key layout\n",
          1);

  outtext(con, "  Screen colors: Normal text \f Highlights ", 1);
  // Shows the word in the status colours it stands for; the switch back to 0 keeps the rest of the
  // screen in normal text.
  selectattr(con, 2);
  outtext(con, " Status \n", 1);
  selectattr(con, 0);

  showexceptions(con, cfg.exceptions);
}

/// A number question; the answer keeps its low 16 bits.
uint16_t asknumber16(Console& con, std::string_view prompt, int32_t current) {
  outtext(con, prompt, 1);
  // A value of 70000 would come back as 4464, so callers check the range after this cut, not
  // before it.
  return static_cast<uint16_t>(asknumber(con, current));
}

// The current value is the answer offered, so going through the questions again needs no knowledge
// of the old settings.
int16_t askswitch(Console& con, std::string_view prompt, int16_t current) {
  outtext(con, prompt, 1);
  return static_cast<int16_t>(askyesno(con, current));
}

/// The cursor to column 0 of the bottom row, in the mode now in force.
void tobottomrow(Console& con) { movecursor(con, 0, con.screenRows - 1, 1); }

/// Question 27: DOS calls or one of the direct video modes.
void askscreenio(Console& con, Config& cfg) {
  // Indexed by screenMode, so the order is that of the mode numbers 0, 1 and 2. The test below
  // keeps a larger mode from reading past the end and offers D instead.
  constexpr char ModeLetters[] = {'D', 'M', 'C'};
  for (;;) {
    outtext(con, "Screen I/O: D=Dos calls, M=Monochrome, C=Color graphics adaptor: ", 1);
    int answer = getreply(con, con.screenMode <= ColourScreen ? ModeLetters[con.screenMode] : 'D');
    switch (answer) {
      case 'D':
        // From a direct mode the Console first draws what the video buffer
        // holds (the answer and its scroll), then DOS calls go on below it.
        con.screenMode = DosCallsScreen;
        // Must follow the change of mode, so that the cursor is placed by the new way of output.
        tobottomrow(con);
        outtext(con, "Want raw mode (faster screen I/O)? ", 1);
        if (askyesno(con, cfg.rawMode)) {
          cfg.rawMode = 1;
          setrawmode(con, cfg.rawState, true, 1);
        } else {
          // Cooked first: setrawmode acts only while raw mode is wanted.
          setrawmode(con, cfg.rawState, cfg.rawMode != 0, 0);
          cfg.rawMode = 0;
        }
        return;
      case 'M':
      case 'C': {
        bool colour = answer == 'C';
        // Snow checking is asked about for the colour adapter alone; a value left from there must
        // not stay on in monochrome.
        if (!colour) con.snowCheck = 0;
        // Segment and mode are both set before the next output, which already goes to the new
        // buffer.
        con.videoSegment = colour ? ColourSegment : MonochromeSegment;
        // The video buffer holds what DOS calls drew, so the screen stays.
        con.screenMode = colour ? ColourScreen : MonochromeScreen;
        tobottomrow(con);
        // Asked after the switch, so the question itself appears on the chosen screen.
        if (colour) {
          outtext(con, "Do you suffer from snow and flicker: ", 1);
          con.snowCheck = static_cast<uint16_t>(askyesno(con, con.snowCheck));
        }
        return;
      }
      default:
        break;
    }
  }
}

/// The 28 questions, each writing its field at once.
void askquestions(Console& con, Config& cfg, DialogForm form) {
  clearscreen(con, 1);
  askdrives(con, cfg.driveRoot, cfg.driveSpec);

  uint16_t files = asknumber16(con, "Enter max number of files", cfg.maxFiles);
  // MaxLimit is 16379, so an answer of 20000 is cut to that and the user is told. The two limits
  // below are cut without a message.
  if (files > MaxLimit) {
    files = MaxLimit;
    outtext(con, "Limited to ", 1);
    outlong(con, MaxLimit, 0, 1);
    newline(con, 1);
  }
  cfg.maxFiles = files;
  uint16_t subdirs =
      asknumber16(con,
                  form == DialogForm::Notes ? "Enter max number of subdirectories"
                                            : "Enter max number of subdirectories (at least 1)",
                  cfg.maxSubdirs);
  // At least one subdirectory is kept whatever the answer: 0 becomes 1. Files and disks may be 0.
  cfg.maxSubdirs = std::clamp<uint16_t>(subdirs, 1, MaxLimit);
  cfg.maxDisks = std::min(asknumber16(con, "Enter max number of disks", cfg.maxDisks), MaxLimit);

  cfg.extractArc = askswitch(con, "Do you want to extract info from .ARC files? ", cfg.extractArc);
  cfg.makeBakFiles = askswitch(con, "Do you want to create .BAK files? ", cfg.makeBakFiles);
  cfg.printerWidth =
      static_cast<int16_t>(asknumber16(con, "Enter printer width (columns)", cfg.printerWidth));
  cfg.linesPerPage = static_cast<int16_t>(
      asknumber16(con, "Enter (printable) lines per page on printer", cfg.linesPerPage));
  cfg.leftMargin = static_cast<int16_t>(
      asknumber16(con, "Enter number of spaces for left margin", cfg.leftMargin));

  cfg.oneLine = askswitch(con, "Print all info on the same line if possible? ", cfg.oneLine);
  // Truncation has a meaning only for one-line output; the flag is cleared otherwise, so no old 1
  // stays behind unseen.
  cfg.truncateLines =
      cfg.oneLine ? askswitch(con, "Truncate long lines? ", cfg.truncateLines) : int16_t{0};
  cfg.pauseAtPageEnd = askswitch(con, "Pause at end of page? ", cfg.pauseAtPageEnd);
  cfg.printDupFlag = askswitch(con, "Flag duplicate file names? ", cfg.printDupFlag);
  cfg.printSize = askswitch(con, "Print file sizes? ", cfg.printSize);
  cfg.printDate = askswitch(con, "Print file update dates? ", cfg.printDate);
  // The next two questions hang on the one before: without dates the time flag becomes 0, and that
  // in turn clears the seconds flag without a question.
  cfg.printTime = cfg.printDate ? askswitch(con, "Include time? ", cfg.printTime) : int16_t{0};
  cfg.printSeconds =
      cfg.printTime ? askswitch(con, "Include seconds? ", cfg.printSeconds) : int16_t{0};
  cfg.printVolume = askswitch(con, "Print volume name? ", cfg.printVolume);
  cfg.printSubdir = askswitch(con, "Print subdirectory names? ", cfg.printSubdir);
  cfg.printArcName =
      askswitch(con, "Print .ARC file name for members of .ARC file? ", cfg.printArcName);
  cfg.printComment = askswitch(con, "Print comments? ", cfg.printComment);
  cfg.printCategory = askswitch(con, "Print categories? ", cfg.printCategory);

  do {
    outtext(con, "Date style, 0=", 1);
    outtext(con, DateStyleNames[0], 1);
    outtext(con, ", 1=", 1);
    outtext(con, DateStyleNames[1], 1);
    outtext(con, ", 2=", 1);
    outtext(con, DateStyleNames[2], 1);
    outtext(con, ", 3=", 1);
    outtext(con, DateStyleNames[3], 1);
    // The answer is stored before it is checked, so a rejected one is offered as the current value
    // when the question comes again.
    cfg.dateStyle = static_cast<int16_t>(asknumber(con, cfg.dateStyle));
  } while (static_cast<uint16_t>(cfg.dateStyle) > MaxDateStyle);
  // dateOrder is derived from the style and would still describe the old one without this call.
  setdateorder(cfg);

  cfg.expertMode = askswitch(con, "Start in expert mode (menu display off)? ", cfg.expertMode);
  cfg.ibmPfLayout = askswitch(con, "PF key layout matching IBM PC? ", cfg.ibmPfLayout);

  outtext(con, "Do you want to change the exception list? ", 1);
  if (askyesno(con, 0)) {
    outtext(con, "Enter new exception list (one per line)\n", 1);
    // The old list goes before the new one is read, so if GET_LIST gives no list the exceptions
    // end up empty.
    freelist(cfg.exceptions);
    if (std::optional<SpecList> list = GET_LIST(con)) cfg.exceptions = std::move(*list);
  }

  // The screen mode has to be settled before the colours, because colourdialog takes from it
  // whether to ask about colour and whether to show a border row.
  askscreenio(con, cfg);

  outtext(con, "Do you want to change the screen colors? ", 1);
  if (askyesno(con, 0)) colourdialog(con);
}

/// Display and questions until the user wants no more changes. Without
/// `clear` the first display goes below the messages of a failed start-up
/// read.
void dialog(Console& con, Config& cfg, const Loader& loader, const ConfigureSetup& setup,
            bool clear) {
  // The step of the loop also runs on continue, so just the first display can go without clearing.
  for (;; clear = true) {
    if (clear) clearscreen(con, 1);
    display(con, cfg);
    outtext(con, "\nDo you want to make any changes or read in a configuration file? ", 1);
    if (!askyesno(con, 0)) return;
    outtext(con, "\nRead a configuration file? ", 1);
    if (askyesno(con, 0)) {
      askconfname(con, cfg);
      // A failed read has told the user why; the display shows what it left.
      if (!con.commandAborted) getconf(con, cfg, loader.drivecheck, cfg.configFileName);
      // Goes back to the display without asking the questions, so the user sees the settings as
      // read before changing more.
      continue;
    }
    askquestions(con, cfg, setup.form);
  }
}

/// Applies changed limits to the catalogue tables. False when the tables
/// did not fit and the user wants to try smaller limits; ESC ends the
/// program there.
bool applylimits(Console& con, Config& cfg, Catalogue& cat) {
  // Without tables (at start-up, after a failed allocation) the tables are
  // allocated whatever the limits.
  bool changed = cfg.maxFiles != cfg.savedMaxFiles || cfg.maxDisks != cfg.savedMaxDisks ||
                 cfg.maxSubdirs != cfg.savedMaxSubdirs || !cat.allocated;
  // Other limits mean new tables, and the disks now in the old ones would be lost; the user has to
  // agree first.
  if (changed && cat.numDisks > 0) {
    showmessage(con,
                "Size limits cannot be changed with a database in core.\nDo you want to erase data "
                "in core? ",
                MsgNoBeep | MsgNoWait);
    if (!askyesno(con, 0)) {
      // Refusing puts back the limits the tables have, so cfg and the tables agree again and the
      // true result ends configure's loop.
      cfg.maxFiles = cfg.savedMaxFiles;
      cfg.maxDisks = cfg.savedMaxDisks;
      cfg.maxSubdirs = cfg.savedMaxSubdirs;
      return true;
    }
  }
  if (!changed) return true;
  // The old tables are given back first, so old and new need not fit into memory together. The
  // price is that a failed allocation leaves the program without tables.
  if (cat.allocated) releasecatalogue(con, cat);
  if (allocatecatalogue(cat, con.host, cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles)) {
    // Saved after success alone: these values must describe tables that exist, as both the
    // comparison and the refusal above rely on them.
    cfg.savedMaxFiles = cfg.maxFiles;
    cfg.savedMaxDisks = cfg.maxDisks;
    cfg.savedMaxSubdirs = cfg.maxSubdirs;
    return true;
  }
  // Back to the value that stands for no allocation, since the old tables are gone.
  cfg.savedMaxFiles = 0;
  // The three calls build up one message, with the shared hint for the abort key in the middle; no
  // call waits, because the key is read below.
  showmessage(con, "Not enough memory.  Try again with smaller limits, ", MsgNoWait | MsgNoLineEnd);
  showmessage(con, abortHint, MsgNoWait);
  showmessage(con, " (back to DOS), any other key to continue: ", MsgNoWait | MsgNoLineEnd);
  placecursor(con);
  if (getkey(con) == pckey::Esc) {
    // The raw state and the screen are dealt with before exitprogram, as nothing after that call
    // is meant to run.
    setrawmode(con, cfg.rawState, cfg.rawMode != 0, 2);
    clearscreen(con, 1);
    placecursor(con);
    con.host.exitprogram(1);
  }
  // configure answers false with another round of the dialog, where smaller limits can be entered.
  return false;
}

}  // namespace

// Mode 0 is the start-up call; other values open the dialog on the settings in force. The local
// mode changes to 1 once the user has had to step in, and then the end offers to save instead of
// loading the database.
void configure(Console& con, Config& cfg, Catalogue& cat, Loader& loader,
               const ConfigureSetup& setup, int mode) {
  bool ask = true;
  bool clear = true;
  if (mode == 0) {
    droptables(cat);
    // Comes before the read because it also works out configFileName, and because its defaults
    // stand wherever the file sets nothing.
    setconfigdefaults(con, cfg, setup.givenName);
    // A result of 0 means the file was read; the dialog is skipped and the loop below goes
    // straight to the allocation.
    if (getconf(con, cfg, loader.drivecheck, cfg.configFileName) == 0) {
      ask = false;
    } else {
      loader.databaseNameGiven = false;
      newline(con, 1);
      // The messages of the failed read must stay visible above the first display.
      clear = false;
      mode = 1;
    }
  } else {
    // Marks the limits at entry as those of the tables. If maxFiles is 1000 here and 2000 after
    // the dialog, applylimits sees the change, and it can restore 1000 if the user keeps the data.
    cfg.savedMaxFiles = cfg.maxFiles;
    cfg.savedMaxDisks = cfg.maxDisks;
    cfg.savedMaxSubdirs = cfg.maxSubdirs;
  }

  for (;;) {
    if (ask) dialog(con, cfg, loader, setup, clear);
    if (applylimits(con, cfg, cat)) break;
    // Needed after a good start-up read too: the limits from the file did not fit, so the user has
    // to be asked after all.
    ask = clear = true;
    mode = 1;
  }

  // Reached with mode 0 just when the file was read and its limits fitted at the first try.
  if (mode == 0) {
    getdlr(con, cat, loader);
    return;
  }
  outtext(con, "\nDo you want to save configuration info? ", 1);
  if (askyesno(con, 0)) {
    askconfname(con, cfg);
    // Giving up at the name question leaves the settings in force for this run but writes no file.
    if (!con.commandAborted) putconf(con, cfg, loader.drivecheck, cfg.configFileName);
  }
}

}  // namespace dlr
