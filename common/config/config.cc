/*
 * Puts a Config and the Console's screen setup into their default state and derives the fields
 * that depend on others: the date order from the style, the table limits from free memory and the
 * file name from the environment. setconfigdefaults calls the other helpers except
 * setcategorydefaults, which a program that wants category texts calls itself.
 */
#include "common/config/config.h"

#include <cstring>

#include "common/console/completion.h"

namespace dlr {

void setdateorder(Config& cfg) {
  // The unsigned comparison catches negative styles too: -1 becomes 65535 and is reset to 0.
  if (static_cast<uint16_t>(cfg.dateStyle) > 3) cfg.dateStyle = 0;
  switch (cfg.dateStyle) {
    case 0:
      cfg.dateOrder = {DatePart::Month, DatePart::Day, DatePart::Year};
      break;
    case 2:
      cfg.dateOrder = {DatePart::Year, DatePart::Month, DatePart::Day};
      break;
    default:  // 1 and 3
      cfg.dateOrder = {DatePart::Day, DatePart::Month, DatePart::Year};
      break;
  }
}

void setcategorydefaults(Config& cfg) {
  // Clearing first removes texts left in slots that get no default. A slot is the letter's
  // distance from A, so W is 22.
  for (std::string& text : cfg.categories) text.clear();
  cfg.categories['B' - 'A'] = "Business";
  cfg.categories['G' - 'A'] = "Games";
  cfg.categories['U' - 'A'] = "Utilities";
  cfg.categories['W' - 'A'] = "Word Processing";
}

std::string configfilename(Host& host, const std::optional<std::string>& given) {
  return completename(given, host.getenv("DLRICNF"), "DISKLORE.CNF");
}

void setdefaultlimits(Config& cfg, uint64_t memory) {
  // Exactly 119000 bytes still gives the small limits.
  if (memory > LargeLimitsThreshold) {
    cfg.maxFiles = 3000;
    cfg.maxDisks = 300;
    cfg.maxSubdirs = 600;
  } else {
    cfg.maxFiles = 1000;
    cfg.maxDisks = 100;
    cfg.maxSubdirs = 200;
  }
}

void setconfigdefaults(Console& con, Config& cfg, const std::optional<std::string>& givenName) {
  cfg.savedMaxFiles = cfg.savedMaxSubdirs = cfg.savedMaxDisks = 0;
  cfg.rawMode = 0;
  cfg.expertMode = 0;

  setdefaultlimits(cfg, con.host.availablememory());

  con.cursorOffset = 0;
  cfg.printerWidth = 80;
  cfg.linesPerPage = 60;
  cfg.leftMargin = 0;
  con.snowCheck = 0;
  cfg.colourWanted = 0;
  cfg.printDupFlag = cfg.truncateLines = cfg.extractArc = cfg.pauseAtPageEnd = 0;
  cfg.ibmPfLayout = cfg.oneLine = cfg.makeBakFiles = 1;
  cfg.printCategory = cfg.printComment = cfg.printArcName = cfg.printSubdir = cfg.printVolume = 1;
  cfg.printSeconds = cfg.printTime = cfg.printDate = cfg.printSize = 1;

  con.videoOffValue = 0x01;
  con.videoOnValue = 0x2D;
  // Runs once colourWanted and the two video values are set, so it starts from defaults and not
  // from leftovers.
  applycolours(con, 1);

  cfg.dateStyle = 0;
  setdateorder(cfg);

  cfg.exceptions = {{"COMMAND", "COM"}};
  cfg.driveRoot = {"A:\\", "A:\\"};
  cfg.driveSpec = {"A:\\*.*", "A:\\*.*"};

  std::memset(con.messageBuffer, 0, sizeof con.messageBuffer);
  clearscreen(con, 1);

  cfg.configFileName = configfilename(con.host, givenName);
}

}  // namespace dlr
