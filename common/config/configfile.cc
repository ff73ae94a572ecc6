/*
 * Reads and writes the configuration file through one fixed field order: readconfig fills a Config
 * and a ConfigScreen value by value, and configbytes puts the same values out in the same
 * sequence. The entry points with a console add a drive check, messages and the copying of
 * ConfigScreen to and from the Console; those without one hand back a status. A read that fails
 * part way is not undone, so a caller that needs all or nothing keeps its own copy, as
 * readconfigordefaults does. A write is built whole in memory and then goes through a Replacement.
 */
#include "common/config/configfile.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "common/catalogue/textline.h"
#include "common/console/completion.h"
#include "common/console/prompts.h"
#include "common/platform/memorystream.h"
#include "common/platform/replace.h"
#include "common/util/coding.h"

namespace dlr {

namespace {

constexpr std::string_view Magic = "DLRconfig";
constexpr size_t MagicChecked = 8;
// The line sizes given to readtextline are one more than the characters kept: the 9 letters of the
// magic need 10, a name of 8 needs 9.
constexpr int MagicLineSize = 10;
constexpr int CategoryLineSize = CategoryLength + 1;
constexpr int NameLineSize = 9;
constexpr int ExtensionLineSize = 4;
constexpr int SwitchCount = 20;
constexpr int RawModeSwitch = 1;  // the console goes raw as soon as it is read
constexpr size_t ReservedBytes = 10;
constexpr int ReservedWords = 10;
constexpr size_t ColourBlockBytes = 12 * 2;
// Both bytes are LF, so the byte order does not matter: the word is an empty name line and an
// empty extension line, where the reader stops.
constexpr uint16_t EndOfList = 0x0A0A;

constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;

/// The switches after snowCheck (the Console's), in file order; of a
/// Config or a const Config.
template <class C>
auto switchfields(C& cfg) {
  using Field = std::conditional_t<std::is_const_v<C>, const int16_t, int16_t>;
  // Reader and writer both walk this array, so its order is the file format; moving an entry would
  // make existing files set the wrong switches. It has 19 places for 20 file switches: file switch
  // i is entry i - 1.
  return std::array<Field*, SwitchCount - 1>{
      &cfg.rawMode,        &cfg.expertMode,   &cfg.makeBakFiles,  &cfg.extractArc,
      &cfg.ibmPfLayout,    &cfg.colourWanted, &cfg.truncateLines, &cfg.oneLine,
      &cfg.pauseAtPageEnd, &cfg.printDupFlag, &cfg.printSize,     &cfg.printDate,
      &cfg.printTime,      &cfg.printSeconds, &cfg.printVolume,   &cfg.printSubdir,
      &cfg.printArcName,   &cfg.printComment, &cfg.printCategory};
}

/// The colour words in file order: styles, foregrounds, backgrounds.
template <class C>
auto colourfields(C& cfg) {
  using Field = std::conditional_t<std::is_const_v<C>, const int16_t, int16_t>;
  std::array<Field*, 12> fields{};
  // One pass fills three runs of four: i = 1 sets places 1, 5 and 9.
  for (size_t i = 0; i < 4; ++i) {
    fields[i] = &cfg.colourStyle[i];
    fields[4 + i] = &cfg.colourFore[i];
    fields[8 + i] = &cfg.colourBack[i];
  }
  return fields;
}

// Replaces the first character alone, so "A:\*.*" becomes "B:\*.*" and keeps its path.
void setletter(std::string& drive, char letter) {
  if (drive.empty())
    drive.assign(1, letter);
  else
    drive[0] = letter;
}

/// A byte that is neither end of file nor 0xFF.
bool readfieldbyte(Stream& in, int& b) {
  b = in.getbyte();
  return b >= 0 && b != 0xFF;
}

/// A word other than 0xFFFF, which is also what end of file gives.
bool readfieldword(Stream& in, uint16_t& w) {
  w = readword(in);
  return w != WordEof;
}

// A damaged or foreign file may carry values the catalogue tables and the
// screen cannot live with; they are brought into range here, values inside
// the ranges pass unchanged.
uint16_t limitvalue(uint16_t w, uint16_t least) { return std::clamp(w, least, MaxLimit); }

// The reader proper: the Console's fields go to `screen`.
ConfigRead readconfig(Config& cfg, ConfigScreen& screen, Stream& in, uint64_t memory) {
  std::string line;
  // Nothing in cfg or screen has changed when this test fails, so a file of another kind alters no
  // field.
  if (!readtextline(line, MagicLineSize, in) ||
      line.compare(0, MagicChecked, Magic.substr(0, MagicChecked)) != 0)
    return ConfigRead::Damaged;

  for (size_t i = 0; i < 2; ++i) {
    int b;
    if (!readfieldbyte(in, b)) return ConfigRead::Damaged;
    setletter(cfg.driveRoot[i], static_cast<char>(b));
    setletter(cfg.driveSpec[i], static_cast<char>(b));
  }

  for (std::string& text : cfg.categories)
    if (!readtextline(text, CategoryLineSize, in)) return ConfigRead::Damaged;

  auto switches = switchfields(cfg);
  // A byte other than 'Y' counts as off, a small 'y' included; 0xFF and end of file stop the read.
  for (int i = 0; i < SwitchCount; ++i) {
    int b;
    if (!readfieldbyte(in, b)) return ConfigRead::Damaged;
    int16_t value = b == 'Y' ? 1 : 0;
    if (i == 0) {
      screen.snowCheck = static_cast<uint16_t>(value);
      continue;
    }
    *switches[static_cast<size_t>(i - 1)] = value;
    // Noted at once, so a read that fails at a later switch still lets getconf set the raw mode.
    if (i == RawModeSwitch) screen.rawModeRead = true;
  }

  uint8_t reserved[ReservedBytes];
  if (!readblock(reserved, sizeof reserved, in)) return ConfigRead::Damaged;

  uint16_t w;
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  // Files and disks may be 0, but maxSubdirs is raised to at least 1.
  cfg.maxFiles = limitvalue(w, 0);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.maxDisks = limitvalue(w, 0);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.maxSubdirs = limitvalue(w, 1);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.printerWidth = static_cast<int16_t>(w);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.linesPerPage = static_cast<int16_t>(w);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.dateStyle = static_cast<int16_t>(w);
  // Has to follow the reading of dateStyle, from which it sets dateOrder; a style of 5 comes back
  // as 0.
  setdateorder(cfg);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  cfg.leftMargin = static_cast<int16_t>(w);
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  screen.videoSegment = w;
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  // The mode word comes after the segment word and has the last say: the monochrome and colour
  // modes replace the segment just read, while DosCallsScreen keeps it.
  screen.screenMode = w <= ColourScreen ? w : DosCallsScreen;
  if (screen.screenMode == MonochromeScreen) screen.videoSegment = MonochromeSegment;
  if (screen.screenMode == ColourScreen) screen.videoSegment = ColourSegment;
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  // A row or column count out of range gives the usual size, not the nearer bound: 51 rows become
  // 25, 133 columns become 80.
  screen.screenRows = w >= 1 && w <= 50 ? w : 25;
  if (!readfieldword(in, w)) return ConfigRead::Damaged;
  screen.screenColumns = w >= 40 && w <= 132 ? w : 80;

  // The values are dropped, yet 0xFFFF still ends the read, as in a word that is used.
  for (int i = 0; i < ReservedWords; ++i)
    if (!readfieldword(in, w)) return ConfigRead::Damaged;

  // The block is read whole before a colour changes, so a short one leaves all twelve old values
  // in place.
  uint8_t colours[ColourBlockBytes];
  if (!readblock(colours, sizeof colours, in)) return ConfigRead::Damaged;
  auto colourwords = colourfields(cfg);
  for (size_t i = 0; i < colourwords.size(); ++i)
    *colourwords[i] = static_cast<int16_t>(decodeword(colours + 2 * i));
  screen.coloursRead = true;

  // The old list goes only now, so a failure earlier in the file leaves it whole; a failure from
  // here on keeps the entries read so far.
  freelist(cfg.exceptions);
  for (;;) {
    SpecEntry entry;
    if (!readtextline(entry.name, NameLineSize, in) ||
        !readtextline(entry.ext, ExtensionLineSize, in))
      return ConfigRead::Damaged;
    // Tested before the memory, so an empty list completes even with memory at 0. An entry with
    // one empty part is a real entry and the loop goes on.
    if (entry.name.empty() && entry.ext.empty()) return ConfigRead::Complete;
    // Each entry is charged its own size plus 13 bytes for the texts, whatever their length,
    // against a budget that shrinks in this local copy.
    size_t need = sizeof(SpecEntry) + NameLineSize + ExtensionLineSize;
    if (memory < need) return ConfigRead::NoMemory;
    memory -= need;
    cfg.exceptions.push_back(std::move(entry));
  }
}

/// The whole file: the Config and the Console's fields.
std::string configbytes(const Config& cfg, const ConfigScreen& con) {
  MemoryStream out;
  writetextline(Magic, out);
  // An empty root still gives a byte, since a gap would shift everything after it.
  for (const std::string& drive : cfg.driveRoot)
    out.putbyte(drive.empty() ? 'A' : static_cast<uint8_t>(drive[0]));
  for (const std::string& text : cfg.categories) writetextline(text, out);
  out.putbyte(con.snowCheck ? 'Y' : 'N');
  for (const int16_t* field : switchfields(cfg)) out.putbyte(*field ? 'Y' : 'N');
  for (size_t i = 0; i < ReservedBytes; ++i) out.putbyte('N');
  // Must match the order of the reader's eleven words; the last four come from the screen fields.
  const uint16_t words[] = {cfg.maxFiles,
                            cfg.maxDisks,
                            cfg.maxSubdirs,
                            static_cast<uint16_t>(cfg.printerWidth),
                            static_cast<uint16_t>(cfg.linesPerPage),
                            static_cast<uint16_t>(cfg.dateStyle),
                            static_cast<uint16_t>(cfg.leftMargin),
                            con.videoSegment,
                            con.screenMode,
                            con.screenRows,
                            con.screenColumns};
  for (uint16_t word : words) writeword(word, out);
  for (int i = 0; i < ReservedWords; ++i) writeword(0, out);
  for (const int16_t* field : colourfields(cfg)) writeword(static_cast<uint16_t>(*field), out);
  for (const SpecEntry& entry : cfg.exceptions) {
    // Two empty lines end the list: an entry with neither part would cut
    // off the entries after it.
    if (entry.name.empty() && entry.ext.empty()) continue;
    writetextline(entry.name, out);
    writetextline(entry.ext, out);
  }
  writeword(EndOfList, out);
  // A member of a local is copied by a plain return; the move hands its buffer over.
  return std::move(out.data);
}

}  // namespace

int getconf(Console& con, Config& cfg, const DriveCheck& check, const std::string& name) {
  if (checkdriveready(con, check, name)) return 1;
  std::unique_ptr<Stream> in = con.host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                  "Configuration file %s not found, configuration unchanged", name.c_str());
    showmessage(con, con.messageBuffer, MsgNoBeep);
    return 1;
  }
  // Seeded from the Console, so that fields the read does not reach are copied back unchanged
  // below.
  ConfigScreen screen{con.snowCheck, con.videoSegment, con.screenMode, con.configRows,
                      con.screenColumns};
  ConfigRead result = readconfig(cfg, screen, *in, con.host.availablememory());
  in->close();
  // The fields take effect in file order: the console goes raw before the
  // screen words are read, and takes the colours after them.
  con.snowCheck = screen.snowCheck;
  if (screen.rawModeRead) setrawmode(con, cfg.rawState, cfg.rawMode != 0, 1);
  con.videoSegment = screen.videoSegment;
  con.screenMode = screen.screenMode;
  con.configRows = screen.screenRows;
  // Works from the configRows just set; that field itself keeps the file's number when the
  // terminal is smaller.
  fitscreen(con);
  con.screenColumns = screen.screenColumns;
  if (screen.coloursRead) applycolours(con, 1);
  switch (result) {
    case ConfigRead::Complete:
      clearscreen(con, 1);
      outtext(con, "Configuration initialized from file ", 1);
      outtext(con, name, 1);
      newline(con, 1);
      return 0;
    case ConfigRead::NoMemory:
      showmessage(con, "Out of memory in getconf", 0);
      return 1;
    // The file is open by now, so readconfig does not give NotFound; the case keeps the switch
    // complete.
    case ConfigRead::NotFound:
    case ConfigRead::Damaged:
      break;
  }
  // The damaged file may have set another mode, so it goes back to DosCallsScreen before the error
  // is shown.
  con.screenMode = DosCallsScreen;
  clearscreen(con, 1);
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                "\nError reading configuration file %s", name.c_str());
  // This message does not wait and the next does not beep: the pair costs the user one beep and
  // one key.
  showmessage(con, con.messageBuffer, MsgNoWait);
  showmessage(con, "possibly created by a previous version of DISKLORE?", MsgNoBeep);
  return 1;
}

ConfigRead readconfigfile(Files& files, const std::string& name, Config& cfg, uint64_t memory) {
  std::unique_ptr<Stream> in = files.open(name, OpenMode::ReadBinary);
  if (!in) return ConfigRead::NotFound;
  ConfigScreen screen;
  ConfigRead result = readconfig(cfg, screen, *in, memory);
  in->close();
  return result;
}

ConfigRead readconfigordefaults(Files& files, const std::string& name, Config& cfg,
                                uint64_t memory) {
  // Kept apart because a failed read may have overwritten part of cfg. Copying it in first also
  // resets the fields that the file does not hold.
  Config defaults;
  setdefaultlimits(defaults, memory);
  cfg = defaults;
  const ConfigRead read = readconfigfile(files, name, cfg, memory);
  if (read != ConfigRead::Complete) cfg = std::move(defaults);
  return read;
}

void putconf(Console& con, Config& cfg, const DriveCheck& check, const std::string& name) {
  if (checknoblank(con, name)) return;
  if (checkdriveready(con, check, name)) return;
  // The configured rows, not those a smaller terminal leaves.
  const ConfigScreen screen{con.snowCheck, con.videoSegment, con.screenMode, con.configRows,
                            con.screenColumns};
  switch (writeconfigfile(con.host.files(), name, cfg, screen)) {
    case ReplaceStatus::Done:
      return;
    case ReplaceStatus::ReadOnly:
    case ReplaceStatus::CannotCreate:
    case ReplaceStatus::BackupBlocked:
    case ReplaceStatus::BackupFailed:
    case ReplaceStatus::NameTaken:
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Unable to open %s, configuration info not saved", name.c_str());
      showmessage(con, con.messageBuffer, 0);
      return;
    // A failed close is told as a failed write: there is no message of its own.
    case ReplaceStatus::WriteFailed:
    case ReplaceStatus::CloseFailed:
    case ReplaceStatus::RenameFailed:
      showmessage(con, "Error writing configuration file", 0);
      return;
  }
}

ReplaceStatus writeconfigfile(Files& files, const std::string& name, const Config& cfg,
                              const ConfigScreen& screen, bool fresh) {
  // The old file stays whole until the complete new one takes its place.
  Replacement out(files);
  if (ReplaceStatus begun = fresh ? out.beginnew(name) : out.begin(name);
      begun != ReplaceStatus::Done)
    return begun;
  const std::string bytes = configbytes(cfg, screen);
  // finish reports closing and renaming as well, so its status goes to the caller as it is.
  if (writeblock(bytes.data(), bytes.size(), out.stream())) return out.finish();
  out.abandon();
  return ReplaceStatus::WriteFailed;
}

void askconfname(Console& con, Config& cfg) {
  outtext(con, "Enter configuration file name (default is ", 1);
  outtext(con, cfg.configFileName, 1);
  outtext(con, "):\n", 1);
  std::optional<std::string> answer = getname(con, 60, 1);
  // Parts missing from the answer come from the current name: "b:new" against
  // "C:\CFG\DISKLORE.CNF" gives "B:\CFG\NEW.CNF".
  if (answer) cfg.configFileName = mergepath(*answer, cfg.configFileName);
}

}  // namespace dlr
