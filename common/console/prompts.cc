/*
 * Asks the user for yes or no, numbers, file specs and drive letters, and checks a file name and
 * its drive before a write. The questions rest on getreply for single keys and getname for lines,
 * and most repeat until the answer is usable. In the checks, 0 means go ahead and nonzero means
 * stop, the reverse of askyesno, where 1 is yes. Raw mode switching at the end keeps its state in
 * a structure owned by the caller.
 */
#include "common/console/prompts.h"

#include <algorithm>
#include <cstdio>

namespace dlr {

namespace {

// The value getreply takes to mean that no default is offered.
constexpr int NoDefault = 0xFF;
constexpr uint16_t RawBit = 0x20;
// The drive a name without a drive letter is on.
constexpr char CurrentDrive = 'C';

// The number at the start of a line: leading blanks, an optional sign, the
// digits; what follows is ignored. None without digits.
std::optional<int32_t> leadingnumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
  int64_t value = 0;
  // Once past INT32_MAX the value stops growing, so the 64-bit sum cannot overflow however many
  // digits follow.
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    if (value <= INT32_MAX) value = value * 10 + (line[i] - '0');
  // The sign is applied before clamping, so that -2147483648 is accepted although its digits alone
  // exceed INT32_MAX.
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

SpecEntry splitspec(std::string_view line) {
  SpecEntry e;
  // Without a dot, find gives npos and the other two limits decide. ".TXT" yields an empty name
  // and the extension "TXT".
  size_t n = std::min(line.find('.'), std::min(line.size(), SpecNameMax));
  e.name = line.substr(0, n);
  if (n < line.size() && line[n] == '.') e.ext = line.substr(n + 1, SpecExtMax);
  return e;
}

// Any default other than 1 or 0 means none: a blank is shown, and Enter just repeats the question.
int askyesno(Console& con, int deflt) {
  char shown = deflt == 1 ? 'Y' : deflt == 0 ? 'N' : ' ';
  bool early = con.form == ConsoleForm::Early;
  for (;;) {
    if (early) {
      outhitext(con, std::string_view(&shown, 1));
      putspaces(con, -1, 1);
    }
    // In the early form Enter arrives as Cr and is resolved below. Otherwise getreply already
    // turns it into the shown letter, or into a blank that matches nothing.
    int c = getreply(con, early ? NoDefault : static_cast<unsigned char>(shown));
    if (c == 'Y') return 1;
    if (c == 'N') return 0;
    if (c == pckey::Cr && (deflt == 1 || deflt == 0)) return deflt;
    outtext(con, "\nY or N answer required: ", 1);
  }
}

int32_t asknumber(Console& con, int32_t deflt) {
  for (;;) {
    outtext(con, ": ", 1);
    int digits = outlong(con, deflt, 0, 1);
    // Moves back to the first digit, so that the first typed character wipes the whole default.
    putspaces(con, static_cast<int16_t>(-digits), 1);
    // Size 10 leaves nine characters, so a typed number always fits in 32 bits. Both Enter alone
    // and Esc return the default; only con.commandAborted differs.
    std::optional<std::string> line = getname(con, 10, 1);
    if (!line) return deflt;
    if (std::optional<int32_t> n = leadingnumber(*line)) return *n;
    showmessage(con, "Must enter a number (or just hit return for default)", MsgNoWait);
  }
}

std::optional<SpecList> GET_LIST(Console& con) {
  SpecList list;
  for (;;) {
    outtext(con, "Filespec: ", 1);
    std::optional<std::string> line = getname(con, 13, 1);
    if (!line) {
      // An empty line ends the list, but Esc drops the entries already given. A list without
      // entries is reported as nothing.
      if (con.commandAborted || list.empty()) return std::nullopt;
      return list;
    }
    list.push_back(splitspec(*line));
  }
}

void freelist(std::optional<SpecList>& list) { list.reset(); }

void freelist(SpecList& list) { list.clear(); }

void askdrives(Console& con, std::array<std::string, 2>& driveRoot,
               std::array<std::string, 2>& driveSpec) {
  constexpr const char* words[] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    for (;;) {
      outtext(con, "Enter ", 1);
      outtext(con, words[i], 1);
      outtext(con, " disk drive to be used for diskette indexing? ", 1);
      // The early form offers no default, so Enter alone is not a letter.
      int deflt = NoDefault;
      if (con.form != ConsoleForm::Early && !driveRoot[i].empty())
        deflt = static_cast<unsigned char>(driveRoot[i][0]);
      int answer = getreply(con, deflt);
      driveRoot[i] = std::string(1, static_cast<char>(answer));
      // getreply has upcased the key, so lower case letters pass too.
      if (answer >= 'A' && answer <= 'Z') break;
      newline(con, 1);
      outtextline(con, "Must be a letter", 1);
    }
    // Answer A gives the root "A:\" and the spec "A:\*.*".
    driveRoot[i] += ":\\";
    driveSpec[i] = driveRoot[i] + "*.*";
  }
  newline(con, 1);
  outtextline(con, "Note: this does not change the logged drive", 1);
  outtextline(con, "(the drive used for Get/Write if not explicitly specified).", 1);
}

int checknoblank(Console& con, std::string_view name) {
  if (name.find(' ') == std::string_view::npos) return 0;
  showmessage(con, "You don't really want a blank in the middle\nof the file name do you?",
              MsgNoBeep);
  return 1;
}

// The drive is checked before the file is looked up, so the lookup is not made on a drive that
// failed the check.
int confirmoverwrite(Console& con, const DriveCheck& check, const std::string& name) {
  if (checknoblank(con, name)) return 1;
  if (checkdriveready(con, check, name)) return 1;
  if (!con.host.files().exists(name)) return 0;
  outtext(con, "File ", 1);
  outtext(con, name, 1);
  outtext(con, " already exists, OK to overwrite it (Y/N)? ", 1);
  // No default is offered: a stray Enter must not overwrite the file.
  return askyesno(con, -1) ? 0 : 1;
}

int checkdriveready(Console& con, const DriveCheck& check, const std::string& name) {
  Files& files = con.host.files();
  files.diskreset();
  // A check supplied by the caller replaces the built-in one, even when check.on is not set, and
  // its result is passed on unchanged.
  if (check.readycheck) return check.readycheck(con, name);
  if (!check.on) return 0;
  // The letter only serves the messages; the probe gets the full name.
  char letter = CurrentDrive;
  if (name.size() >= 2 && name[1] == ':') {
    letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  }
  for (;;) {
    trapcriticalerrors(con);
    DriveState state = files.drivestate(name);
    con.criticalErrorSeen = state == DriveState::CriticalError;
    // Trapping covers the probe alone and ends before any message or question. Each retry sets it
    // up again.
    releasecriticalerrors(con);
    if (con.criticalErrorSeen) {
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Error reading drive %c:, is disk properly inserted?\n", letter);
      showmessage(con, con.messageBuffer, MsgNoWait);
      outtext(con, "Hit Y to retry, N to cancel operation: ", 1);
      if (askyesno(con, -1)) continue;
      return 1;
    }
    if (state == DriveState::NoSuchDrive) {
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Invalid drive mode letter %c:", letter);
      showmessage(con, con.messageBuffer, 0);
      return 1;
    }
    files.diskreset();
    return 0;
  }
}

void complainwhat(Console& con) {
  // Keys typed ahead would otherwise answer the wait of the message at once, before it could be
  // read.
  con.host.keyboard().flushinput();
  showmessage(con, "What?", 0);
}

// Mode 1 sets the raw bit, mode 0 clears it, and mode 2 restores the saved byte. Restoring needs
// only an earlier save, so it works even if raw mode is no longer wanted.
void setrawmode(Console& con, RawModeState& state, bool rawModeWanted, int mode) {
  if (mode == 2 ? !state.saved : !rawModeWanted) return;
  // Getting and setting the modelled device information cannot fail, so
  // the "Error getting/setting raw/cooked mode" messages have no cause here.
  uint8_t info = static_cast<uint8_t>(state.deviceInfo);
  // Only the first call saves, so repeated switches cannot replace the initial settings. From
  // 0x80D3, mode 1 gives 0x80F3 and mode 2 returns to 0x80D3.
  if (!state.saved) {
    state.savedInfo = info;
    state.saved = true;
  }
  uint8_t value = static_cast<uint8_t>(info & ~RawBit);
  if (mode == 1) value |= RawBit;
  if (mode == 2) value = state.savedInfo;
  // The set call changes only the low byte; the high byte is the driver's.
  state.deviceInfo = static_cast<uint16_t>((state.deviceInfo & 0xFF00) | value);
  placecursor(con, 1);
}

}  // namespace dlr
