// The configuration file shared with DISKLORE: text lines ending in one LF,
// single bytes and little-endian words, in this order:
//
//   "DLRconfig" line        only its first 8 characters are checked
//   2 drive letter bytes    first characters of driveRoot[0] and [1]
//   26 category lines       A to Z, 0 to 22 characters each
//   20 switch bytes         "Y" or "N": snowCheck rawMode expertMode
//                           makeBakFiles extractArc ibmPfLayout colourWanted
//                           truncateLines oneLine pauseAtPageEnd printDupFlag
//                           printSize printDate printTime printSeconds
//                           printVolume printSubdir printArcName printComment
//                           printCategory
//   10 reserved bytes       written as "N"
//   11 words                maxFiles maxDisks maxSubdirs printerWidth
//                           linesPerPage dateStyle leftMargin videoSegment
//                           screenMode screenRows screenColumns
//   10 reserved words       written as 0
//   12 colour words         colourStyle[0..3] colourFore[0..3] colourBack[0..3]
//   exceptions              a name line (0-8) and an extension line (0-3) each
//   end of list             two LF bytes
#pragma once

#include <string>

#include "common/config/config.h"
#include "common/console/console.h"
#include "common/console/prompts.h"
#include "common/platform/replace.h"

namespace dlr {

/// Reads the named file into the Config and the Console's screen fields,
/// after the drive check. Returns 0 when the whole file was read, 1
/// otherwise (the user has been told why); fields read before a failure keep their new values.
/// Limits and screen geometry of a damaged file are brought into range as they are read.
int getconf(Console& con, Config& cfg, const DriveCheck& check, const std::string& name);

/// How a read of a configuration file ended.
enum class ConfigRead { Complete, NotFound, Damaged, NoMemory };

/// The Console's fields a configuration file holds, as read.
struct ConfigScreen {
  uint16_t snowCheck = 0;
  uint16_t videoSegment = 0xB800;
  uint16_t screenMode = DosCallsScreen;
  uint16_t screenRows = 25;
  uint16_t screenColumns = 80;
  /// The raw-mode switch was reached, the colour words were read.
  bool rawModeRead = false;
  bool coloursRead = false;
};

/// For the programs without a console: reads the named file into the
/// Config (its screen fields are read past) with no drive check and no
/// message; `memory` bounds the exception list. Fields read before a
/// failure keep their new values.
ConfigRead readconfigfile(Files& files, const std::string& name, Config& cfg, uint64_t memory);

/// readconfigfile for a program that goes on with the defaults when the
/// file cannot be read whole: `cfg` becomes the defaults (those of a new
/// Config, with the limits setdefaultlimits chooses for `memory`), then
/// what the file holds when the whole of it was read (Complete); a file
/// read in part leaves the defaults, never a mix of the two.
ConfigRead readconfigordefaults(Files& files, const std::string& name, Config& cfg,
                                uint64_t memory);

/// Writes the Config to the named file, after the drive check. The old file stays as it was unless
/// the whole new one was written (it keeps its permissions; a file the user
/// may not write is refused as one that cannot be opened, and a symbolic
/// link is followed); failures are reported on the screen. An
/// exception entry with neither name nor extension is left out, since its
/// two empty lines would end the list.
void putconf(Console& con, Config& cfg, const DriveCheck& check, const std::string& name);

/// For the programs without a console: writes the Config and the
/// Console's fields given as `screen` to the named file by the safe
/// replacement, with no drive check and no message. Done, or the step that
/// failed (the old file, if any, then as it was). With `fresh` the file must
/// be new: NameTaken when anything has the name, before or meanwhile.
ReplaceStatus writeconfigfile(Files& files, const std::string& name, const Config& cfg,
                              const ConfigScreen& screen, bool fresh = false);

/// Asks for a configuration file name and completes it from configFileName,
/// which it replaces. An empty answer or ESC (commandAborted) keeps the name.
void askconfname(Console& con, Config& cfg);

}  // namespace dlr
