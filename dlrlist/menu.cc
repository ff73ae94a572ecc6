#include "dlrlist/menu.h"

#include <algorithm>
#include <cstdio>

#include "common/config/configdialog.h"
#include "common/console/prompts.h"
#include "dlrlist/reports.h"

namespace dlr {

const std::string_view MenuLines[6] = {
    "Options: 1,2,...,9 - \f1-9\t column printing    O - change c\fO\tnfiguration info",
    "         B - list files not \fB\tacked up       Q - \fQ\tuit (\f^Q\t quick)",
    "         C - disk \fC\tovers                    R - \fR\tead printer configuration file",
    "         D - \fD\tisplay statistics             S - push to DO\fS\t",
    "         G - \fG\tet a database from disk       V - List \fV\tolumes (\f^V\t quick)",
    "         L - Disk \fL\tabels                    X - toggle e\fX\tpert mode",
};

namespace {

constexpr int CtrlQ = 0x11;
constexpr int CtrlV = 0x16;

/// Unless the catalogue has files or disks, a command answers without
/// running.
enum class Guard { None, Files, Disks };

/// A command; it returns true when the menu is to be drawn again.
using Action = bool (*)(Lister& l, int key);

struct Command {
  int key;
  Guard guard;
  Action run;
};

/// Sends the colours and the video mode sequence as DOS-call mode does,
/// whatever mode is configured: the terminal is about to be left to others.
void announcecolours(Console& con) {
  uint16_t mode = con.screenMode;
  con.screenMode = DosCallsScreen;
  applycolours(con, 1);
  con.screenMode = mode;
}

/// The typed column count in 16 bits; the listing refuses what a page
/// cannot hold.
uint16_t columncount(int32_t answer) { return static_cast<uint16_t>(answer); }

bool quitnow(Lister& l, int) {
  leavelister(l);
  return false;
}

bool quit(Lister& l, int) {
  showmessage(l.con, "Return to DOS (Y/N)? ", MsgNoBeep | MsgNoWait);
  if (askyesno(l.con, 1)) leavelister(l);
  return false;
}

bool listing(Lister& l, int key) {
  if (getprintdef(l.con, l.loader.drivecheck, l.def)) return false;
  l.listColumns = static_cast<uint16_t>(key - '0');
  columnlisting(l, ListingMode::Files);
  return true;
}

bool backupcheck(Lister& l, int) {
  outtext(l.con, "How many columns? ", 1);
  // ESC gives the default; the listing runs all the same.
  l.listColumns = columncount(asknumber(l.con, 2));
  columnlisting(l, ListingMode::Backup);
  return true;
}

bool covers(Lister& l, int) {
  if (getprintdef(l.con, l.loader.drivecheck, l.def)) return false;
  outtext(l.con, "How many columns for disk covers? ", 1);
  l.listColumns = columncount(asknumber(l.con, 2));
  if (l.con.commandAborted) return false;
  columnlisting(l, ListingMode::Covers);
  return true;
}

bool statistics(Lister& l, int) {
  showstatistics(l);
  return false;
}

bool load(Lister& l, int) {
  // DLRLIST never changes a catalogue, so there is nothing to lose.
  l.cat.unsaved = false;
  getdlr(l.con, l.cat, l.loader);
  return false;
}

bool labels(Lister& l, int) {
  // As for the listings: the message of a definition that cannot be read
  // waits for no key, and a redrawn menu would wipe it at once.
  if (getprintdef(l.con, l.loader.drivecheck, l.def)) return false;
  printlabels(l);
  return true;
}

bool options(Lister& l, int) {
  ConfigureSetup setup;
  configure(l.con, l.cfg, l.cat, l.loader, setup, 1);
  return true;
}

bool rereaddef(Lister& l, int) {
  readprintdef(l.con, l.loader.drivecheck, l.def);
  return false;
}

bool shell(Lister& l, int) {
  dosshell(l);
  return true;
}

bool volumes(Lister& l, int) {
  vollist(l, 0);
  return true;
}

bool quickvolumes(Lister& l, int) {
  l.volumeSortOption = 2;  // latest date indexed first
  vollist(l, 1);
  return true;
}

bool expert(Lister& l, int) {
  l.cfg.expertMode = !l.cfg.expertMode;
  return true;
}

constexpr Command Commands[] = {
    {CtrlQ, Guard::None, quitnow}, {CtrlV, Guard::Disks, quickvolumes},
    {'1', Guard::Files, listing},  {'2', Guard::Files, listing},
    {'3', Guard::Files, listing},  {'4', Guard::Files, listing},
    {'5', Guard::Files, listing},  {'6', Guard::Files, listing},
    {'7', Guard::Files, listing},  {'8', Guard::Files, listing},
    {'9', Guard::Files, listing},  {'B', Guard::Files, backupcheck},
    {'C', Guard::None, covers},    {'D', Guard::None, statistics},
    {'G', Guard::None, load},      {'L', Guard::Disks, labels},
    {'O', Guard::None, options},   {'Q', Guard::None, quit},
    {'R', Guard::None, rereaddef}, {'S', Guard::None, shell},
    {'V', Guard::Disks, volumes},  {'X', Guard::None, expert},
};

/// False, after telling the user, when the catalogue lacks what the
/// command lists.
bool guardpasses(Lister& l, Guard guard) {
  if (guard == Guard::Files && l.cat.numFiles == 0) {
    showmessage(l.con, "No files in database!", MsgNoWait);
    return false;
  }
  if (guard == Guard::Disks && l.cat.numDisks == 0) {
    showmessage(l.con, "No disks in database!", MsgNoWait);
    return false;
  }
  return true;
}

}  // namespace

void runcommand(Lister& l, int key) {
  const Command* command = std::find_if(std::begin(Commands), std::end(Commands),
                                        [key](const Command& c) { return c.key == key; });
  if (command == std::end(Commands)) {
    complainwhat(l.con);
    return;
  }
  if (!guardpasses(l, command->guard)) return;
  if (command->run(l, key)) l.con.promptOnScreen = false;
}

void menupass(Lister& l) {
  Console& con = l.con;
  int row = l.cfg.expertMode ? 0 : MenuPromptRow;
  if (!con.promptOnScreen) {
    clearscreen(con, 1);
    if (!l.cfg.expertMode)
      for (std::string_view line : MenuLines) outtextline(con, line, 1);
    movecursor(con, 0, row, 1);
    outtext(con, MenuPrompt, 1);
    con.promptOnScreen = true;
  } else {
    movecursor(con, static_cast<int>(MenuPrompt.size()), row, 1);
  }
  // Wipes the echo of the last key.
  putspaces(con, 2, 1);
  putspaces(con, -2, 1);
  int key = getreply(con);
  l.host.clearbreak();
  if (con.messageBelowPrompt) clearlines(con, row + 1, con.screenRows);
  // Whatever the command writes below the prompt goes before the next one.
  con.messageBelowPrompt = true;
  runcommand(l, key);
}

void menuloop(Lister& l) {
  for (;;) menupass(l);
}

void showstatistics(Lister& l) {
  const Catalogue& cat = l.cat;
  const Config& cfg = l.cfg;
  std::snprintf(l.con.messageBuffer, sizeof l.con.messageBuffer,
                "\n%10d  files          (%d max)\n%10d  subdirectories (%d max)\n%10d  disks       "
                "   (%d max)\n"
                "%10llu  bytes of (contiguous) core remaining.",
                cat.numFiles, cfg.maxFiles, cat.numSubdirs, cfg.maxSubdirs, cat.numDisks,
                cfg.maxDisks, static_cast<unsigned long long>(l.host.availablememory()));
  outtext(l.con, l.con.messageBuffer, 1);
}

void dosshell(Lister& l) {
  Console& con = l.con;
  announcecolours(con);
  clearscreen(con, 1);
  con.promptOnScreen = false;
  // The line goes through the Console, so that its screen model holds it
  // and a shell that did not start leaves it on the screen; the frame shows
  // it in the direct modes before the shell takes the terminal.
  outtext(con, "Loading secondary copy of COMMAND.COM, type EXIT to return to DLRLIST", 1);
  newline(con, 1);
  placecursor(con, 1);
  setrawmode(con, l.cfg.rawState, l.cfg.rawMode != 0, 2);
  if (l.host.runshell()) showmessage(con, "Unable to load COMMAND.COM", MsgBottomRow | MsgNoBeep);
  setrawmode(con, l.cfg.rawState, l.cfg.rawMode != 0, 1);
}

void leavelister(Lister& l) {
  Console& con = l.con;
  setrawmode(con, l.cfg.rawState, l.cfg.rawMode != 0, 2);
  announcecolours(con);
  clearscreen(con, 1);
  placecursor(con, 1);  // the direct modes show the cleared screen
  l.host.exitprogram(0);
}

}  // namespace dlr
