// The printer definition file: the control strings and the label and cover
// geometry of the user's printer. A text file of free comment lines, a
// marker line starting "----", then 22 pairs of a caption line (ignored)
// and a value line:
//
//    1 printer name          free text, shown, not kept
//    2 label id              free text
//    3 printer 1,2,... init  up to 50 numbers     (listInit)
//    4 printer label init    up to 50 numbers     (labelInit)
//    5 printer cover init    up to 50 numbers     (coverInit)
//    6 printer deinit        up to 10 numbers     (deinit)
//    7-15                    one number each: label margin, columns, width,
//                            separation, length, printable length; cover
//                            margin, width, length
//   16 cover page advance    up to 10 numbers
//   17-22                    one number each: box side, top, upper left,
//                            upper right, lower left, lower right
//
// Numbers are decimal, separated by commas and/or blanks, each stored as its
// low 8 bits. Every value line must end with a line feed.
#pragma once

#include <cstdint>
#include <string>

#include "common/console/console.h"
#include "common/console/prompts.h"

namespace dlr {

/// The control strings hold at most this many bytes.
constexpr int InitStringMax = 50;
constexpr int ShortStringMax = 10;

/// The printer definition of the run. The control strings are counted
/// strings: their bytes go to the printer exactly as stored.
struct PrinterDefinition {
  /// The file last used, offered as the default of the next read; empty
  /// before the first.
  std::string defFileName;
  /// 1 after a complete, error-free read; R clears it.
  uint16_t defLoaded = 0;
  std::string labelId;

  std::string listInit;   // before column listings and the backup check
  std::string labelInit;  // before disk labels
  std::string coverInit;  // before disk covers
  std::string deinit;     // after printing

  uint8_t labelMargin = 0;
  uint8_t labelColumns = 0;
  uint8_t labelWidth = 0;
  uint8_t labelSeparation = 0;
  uint8_t labelLength = 0;
  uint8_t labelPrintableLength = 0;
  uint8_t coverMargin = 0;
  uint8_t coverWidth = 0;
  uint8_t coverLength = 0;
  /// Sent after each cover; a single zero byte means "send nothing and
  /// ready the printer before pages instead".
  std::string coverPageAdvance;

  uint8_t boxSide = 0;
  uint8_t boxTop = 0;
  uint8_t boxUpperLeft = 0;
  uint8_t boxUpperRight = 0;
  uint8_t boxLowerLeft = 0;
  uint8_t boxLowerRight = 0;
};

/// True when coverPageAdvance is exactly one byte of value 0.
bool advancebyhand(const PrinterDefinition& def);

/// Makes sure the definition is loaded: returns 0 at once when it already
/// is, else asks for the file name and reads it. Returns 1 when it is not
/// loaded (ESC, drive not ready, or a failed read; the reason was shown).
/// Fields read before a failure keep their new values.
int getprintdef(Console& con, const DriveCheck& check, PrinterDefinition& def);

/// Menu key R: marks the definition not loaded and reads it again, offering
/// the previous file name. Same result as getprintdef.
int readprintdef(Console& con, const DriveCheck& check, PrinterDefinition& def);

}  // namespace dlr
