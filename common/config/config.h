// The configuration record of DLRLIST and DLRNOTES: the settings DISKLORE
// shares with the utilities (indexing drives, table limits, .ARC extraction,
// .BAK creation) and the listing, printer and screen settings. The screen
// fields screenMode, videoSegment, screenRows, screenColumns and snowCheck
// live in the Console; the colours, the key layout and the categories in the
// ScreenSettings part, so that con.settings can point at the Config.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/console/console.h"
#include "common/console/prompts.h"

namespace dlr {

/// The largest table limit the catalogue tables can be allocated for.
constexpr uint16_t MaxLimit = 16379;

/// Free bytes above which the large default limits are chosen.
constexpr uint64_t LargeLimitsThreshold = 119000;

/// A category text holds at most this many characters (a 23-byte buffer).
constexpr int CategoryLength = 22;

/// The component of a packed date printed at one place of a numeric date.
enum class DatePart { Day, Month, Year };

struct Config : ScreenSettings {
  Config() { ibmPfLayout = 1; }

  // Indexing drives of DISKLORE: "A:\" and "A:\*.*"; only the letters are
  // stored in the configuration file.
  std::array<std::string, 2> driveRoot{"A:\\", "A:\\"};
  std::array<std::string, 2> driveSpec{"A:\\*.*", "A:\\*.*"};

  // Limits of the in-core catalogue tables.
  uint16_t maxFiles = 1000;
  uint16_t maxSubdirs = 200;  // at least 1
  uint16_t maxDisks = 100;

  // The limits the tables were last allocated for; 0 before the first
  // allocation, so the closing step of configure always allocates then.
  uint16_t savedMaxFiles = 0;
  uint16_t savedMaxSubdirs = 0;
  uint16_t savedMaxDisks = 0;

  // Switches, 0 or 1 (colourWanted and ibmPfLayout are in ScreenSettings,
  // snowCheck in the Console).
  int16_t extractArc = 0;
  int16_t makeBakFiles = 1;
  int16_t expertMode = 0;
  int16_t rawMode = 0;
  int16_t oneLine = 1;
  int16_t truncateLines = 0;
  int16_t pauseAtPageEnd = 0;

  // Fields printed for each file besides its name, 0 or 1.
  int16_t printDupFlag = 0;
  int16_t printSize = 1;
  int16_t printDate = 1;
  int16_t printTime = 1;
  int16_t printSeconds = 1;
  int16_t printVolume = 1;
  int16_t printSubdir = 1;
  int16_t printArcName = 1;
  int16_t printComment = 1;
  int16_t printCategory = 1;

  // Printer geometry and dates.
  int16_t printerWidth = 80;
  int16_t linesPerPage = 60;
  int16_t leftMargin = 0;
  /// 0 "mm/dd/yy", 1 "dd/mm/yy", 2 "yy/mm/dd", 3 "01-Jan-87".
  int16_t dateStyle = 0;
  /// Which component the numeric styles print first, second and third.
  std::array<DatePart, 3> dateOrder{DatePart::Month, DatePart::Day, DatePart::Year};

  /// Excepted file names, in entry order.
  SpecList exceptions{{"COMMAND", "COM"}};

  /// The configuration file last read or written.
  std::string configFileName = "DISKLORE.CNF";

  /// The console's raw/cooked state that setrawmode keeps (rawMode above
  /// says which one the user wants).
  RawModeState rawState;
};

/// Recomputes dateOrder from dateStyle; a style above 3 becomes 0 first.
void setdateorder(Config& cfg);

/// Fills the category table: B "Business", G "Games", U "Utilities",
/// W "Word Processing", the other letters empty.
void setcategorydefaults(Config& cfg);

/// The configuration file name: each part missing from the given name
/// comes from the DLRICNF variable, then from "DISKLORE.CNF".
std::string configfilename(Host& host, const std::optional<std::string>& given);

/// The table limits chosen by the free memory: 3000 files, 600
/// subdirectories and 300 disks with more than LargeLimitsThreshold bytes,
/// else 1000, 200 and 100.
void setdefaultlimits(Config& cfg, uint64_t memory);

/// The defaults step of configure mode 0: every default of the Config and
/// of the Console's screen setup, the limits chosen by the free memory, the
/// screen cleared and configFileName from the given name. The saved limits
/// become 0; marking the catalogue tables unallocated is configure's.
void setconfigdefaults(Console& con, Config& cfg, const std::optional<std::string>& givenName);

}  // namespace dlr
