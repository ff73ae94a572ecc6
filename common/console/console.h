// The Console: the screen in three output modes (DOS calls with ANSI
// sequences, monochrome and colour direct video on a model of the video
// buffer), the keyboard, the line editor and messages. Every write takes a
// toScreen flag: 1 the screen, 0 the report stream.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "common/terminal/keycodes.h"

namespace dlr {

// The screen modes, the values of screenMode and of the configuration
// file's screen word.
constexpr uint16_t DosCallsScreen = 0;    // DOS calls with ANSI sequences
constexpr uint16_t MonochromeScreen = 1;  // direct video, monochrome adapter
constexpr uint16_t ColourScreen = 2;      // direct video, colour graphics adapter

// Control characters that outtext interprets on the screen.
constexpr char HighlightOn = '\f';
constexpr char HighlightOff = '\t';

// showmessage flag bits.
constexpr int MsgBottomRow = 1;
constexpr int MsgNoBeep = 2;
constexpr int MsgNoWait = 4;
constexpr int MsgNoLineEnd = 8;

constexpr int MessageBufferSize = 512;
constexpr int CategorySlots = 26;

/// The Config fields the Console reads: colours, function-key layout and
/// the Alt+letter categories. Config derives from it; DLRJOIN keeps one of
/// its own with the defaults.
struct ScreenSettings {
  // Entries: 0 normal text, 1 highlights, 2 status information, 3 border.
  std::array<int16_t, 4> colourStyle{0, 1, 0, 0};  // 0 none, 1 bold, 2 blink, 3 both
  std::array<int16_t, 4> colourFore{7, 7, 0, 0};   // ANSI colour numbers 0-7
  std::array<int16_t, 4> colourBack{0, 0, 7, 0};
  int16_t colourWanted = 0;
  int16_t ibmPfLayout = 0;
  /// Alt+A .. Alt+Z insert these in getname; empty entries beep.
  std::array<std::string, CategorySlots> categories;
};

/// DLRLIST has the current forms of the Console routines; DLRNOTES and
/// DLRJOIN carry the earlier ones (no line end after showmessage's key, a
/// getreply without default, no critical-error trap).
enum class ConsoleForm { Current, Early };

struct Console {
  Console(Host& h, ScreenSettings& s, ConsoleForm f = ConsoleForm::Current);

  Host& host;
  ScreenSettings* settings;
  ConsoleForm form;
  /// Where toScreen 0 output goes; the host's standard output between reports.
  Stream* report;

  uint16_t screenMode = DosCallsScreen;
  uint16_t videoSegment = 0xB800;
  uint16_t cursorOffset = 0;  // byte offset of the cursor cell: row*160 + col*2
  /// Rows on the screen: configRows, or fewer on a smaller terminal (taken
  /// at start and after every resize).
  uint16_t screenRows = 25;
  /// The rows the configuration gives; the configuration file keeps these.
  uint16_t configRows = 25;
  /// The count the display last gave for configRows: screenRows follows
  /// the display whenever it changes.
  uint16_t fittedRows = 25;
  uint16_t screenColumns = 80;
  uint16_t snowCheck = 0;
  uint8_t videoOffValue = 0x01;
  uint8_t videoOnValue = 0x2D;
  uint8_t normalAttr = 0x07;
  uint8_t highlightAttr = 0x0F;
  uint8_t statusAttr = 0x70;
  uint8_t currentAttr = 0x07;
  uint16_t blankCell = 0x0720;
  char messageBuffer[MessageBufferSize] = {};
  bool commandAborted = false;
  bool criticalErrorSeen = false;
  bool promptOnScreen = false;
  bool messageBelowPrompt = false;

  // Model of the PC display hardware (direct modes).
  std::vector<uint8_t> video;                     // screenRows x 160 bytes: character, attribute
  uint8_t crtcCursorHigh = 0, crtcCursorLow = 0;  // CRT controller indexes 14 and 15
  uint8_t cgaModeControl = 0;                     // port 0x3D8
  uint8_t cgaColourSelect = 0;                    // port 0x3D9

  // DOS-call mode keeps the screen model too: `video` holds what its own
  // bytes drew on the 80-column screen, so that a repaint, or a switch to
  // a direct mode, shows what the screen held.
  uint16_t dosRow = 0;
  uint16_t dosColumn = 0;  // 0-79: the 80th character takes the cursor on to the next row
  uint8_t dosAttr = 0x07;  // what the last attribute sequence sent stands for
  uint16_t modelMode = DosCallsScreen;  // the screenMode `video` was last written in
};

/// True when the Console writes the screen by direct video (monochrome or
/// colour), false for DOS calls.
inline bool directvideo(const Console& con) {
  return con.screenMode == MonochromeScreen || con.screenMode == ColourScreen;
}

constexpr std::string_view altKeyName = "Alt";
constexpr std::string_view abortHint = "ESC to abort";

// Output. toScreen 1 writes to the screen, 0 to con.report.
void clearscreen(Console& con, int toScreen);
void cleareol(Console& con, int toScreen);
void placecursor(Console& con, int toScreen = 1);
void putspaces(Console& con, int16_t n, int toScreen);
void outchar(Console& con, char c, int toScreen);
void outtext(Console& con, std::string_view text, int toScreen);
void outhitext(Console& con, std::string_view text);
void outfield(Console& con, int width, std::string_view text, int toScreen);
void outhifield(Console& con, int width, std::string_view text);
void outtextline(Console& con, std::string_view text, int toScreen);
/// Writes the value right-aligned in width columns; returns its digit count.
int outlong(Console& con, int32_t value, int width, int toScreen);
int outint(Console& con, int16_t value, int width, int toScreen);
void newline(Console& con, int toScreen);
void linestart(Console& con);
void movecursor(Console& con, int column, int row, int toScreen);
void clearlines(Console& con, int first, int last);
void beep(Console& con);
/// Direct modes: scrolls the screen up one row when n more cells from the
/// cursor would reach past the last cell; clears promptOnScreen then.
void makeroom(Console& con, unsigned n);
void selectattr(Console& con, int entry);
void applycolours(Console& con, int announce);
uint8_t attrbyte(const Console& con, int entry);
/// Writes the CGA colour-select register (border) and then mode control.
void setvideoregs(Console& con, uint8_t modeControl, uint8_t colourSelect);
/// The start-up banner of DLRLIST and DLRNOTES on the screen: two blank
/// lines, the title, its date and the edition line.
void showbanner(Console& con, std::string_view title, std::string_view date);
/// Shows a highlighted message; flag bits MsgBottomRow, MsgNoBeep,
/// MsgNoWait, MsgNoLineEnd.
void showmessage(Console& con, std::string_view text, int flags);

// Input.
/// One character as DOS function 07h reads it (0 starts an extended key),
/// with the display flushed first.
int readchar(Console& con);
/// Next key: a character, or scan code x 256 for an extended key. Shows the
/// cursor (placecursor) before it waits.
uint16_t getkey(Console& con);
/// One key, upper-cased and echoed, then a line end. The default (0xFF for
/// none) shows under the cursor and comes back for Enter; the Early form
/// has none and returns CR. An extended key is read whole and answers 0.
int getreply(Console& con, int deflt = 0xFF);
/// The line editor. At most size - 1 characters; none for an empty line, ESC
/// (commandAborted set) or no memory (commandAborted set: a size below 1 or
/// beyond the host's available memory).
std::optional<std::string> getname(Console& con, int size, int upcase);

/// Category slot (0 = A .. 25 = Z) of an Alt+letter key code; -1 for any
/// other key.
int altletterslot(uint16_t key);

// Critical-error trap (DLRLIST). The host has no interrupt 24h: trapping
// clears criticalErrorSeen, and the caller (checkdriveready) sets it itself
// when the host reports DriveState::CriticalError for the drive. Both do
// nothing in the Early form.
void trapcriticalerrors(Console& con);
void releasecriticalerrors(Console& con);

/// screenRows after configRows changed: the configured count, or fewer on a
/// smaller terminal.
void fitscreen(Console& con);

/// PC colour code of an ANSI colour number (bits 0 and 2 exchanged).
uint8_t colourMap(int ansi);

}  // namespace dlr
