#include "dlrlist/startup.h"

#include <cctype>
#include <cstdio>

#include "common/config/configdialog.h"
#include "common/console/prompts.h"
#include "common/platform/startup.h"

namespace dlr {

namespace {

/// The pause counts this many changes of the seconds; DLRICNF shortens it.
constexpr int PauseChanges = 4;
constexpr int ShortPauseChanges = 2;

/// Dates before this year were never set on the machine.
constexpr int FirstPlausibleYear = 1988;

/// The date check; a "no" ends the run before anything is set up.
void checkdate(Lister& l, const DateTime& today) {
  Console& con = l.con;
  if (today.year < FirstPlausibleYear) {
    outtext(con,
            "You have not initialized the date properly.  The incorrect\n"
            "date will be printed in the title if you print the database.\n\n",
            1);
    beep(con);
    outtext(con, "Do you want to continue (Y/N)? ", 1);
    if (!askyesno(con, 0)) l.host.exitprogram(0);
  }
  l.start.year = today.year;
  l.start.month = today.month;
  l.start.day = today.day;
}

/// A word that begins with '/' is a switch, unless it holds a second '/':
/// then it is a host path such as /home/me/CAT.DIR.
bool isswitch(const std::string& word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) == std::string::npos;
}

}  // namespace

std::optional<std::string> readcommandline(Lister& l, const std::vector<std::string>& words) {
  Console& con = l.con;
  std::optional<std::string> configName;
  int names = 0;
  for (const std::string& word : words) {
    if (isswitch(word)) {
      // Only the letter after the slash counts, so /Nx is /N.
      if (word.size() > 1 && std::toupper(static_cast<unsigned char>(word[1])) == 'N') {
        l.loader.drivecheck.on = false;
      } else {
        std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                      "Bad command line parameter %s ignored", word.c_str());
        showmessage(con, con.messageBuffer, 0);
      }
      continue;
    }
    if (names == 2) {
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Extra command line parameter(s) starting with %s ignored", word.c_str());
      showmessage(con, con.messageBuffer, 0);
      break;
    }
    if (names == 0) {
      if (word != "*") configName = word;
    } else {
      if (word != "*") l.cat.fileName = word;
      l.loader.databaseNameGiven = true;
    }
    ++names;
  }
  return configName;
}

void startlister(Lister& l, const std::vector<std::string>& words) {
  Console& con = l.con;
  Host& host = l.host;
  con.screenMode = DosCallsScreen;
  con.report = &host.standardoutput();

  showbanner(con, ListerTitle, ListerDate);
  if (host.getenv("DLRREADY")) l.loader.drivecheck.on = false;
  DateTime time = bannerpause(host, host.getenv("DLRICNF") ? ShortPauseChanges : PauseChanges);
  l.start.hour = time.hour;
  l.start.minute = time.minute;
  l.start.second = time.second;
  checkdate(l, host.now());

  // The break handler is the host's: Ctrl-C and SIGINT only raise the flag.
  host.clearbreak();

  ConfigureSetup setup;
  setup.givenName = readcommandline(l, words);
  setcategorydefaults(l.cfg);
  configure(con, l.cfg, l.cat, l.loader, setup, 0);
  con.promptOnScreen = false;
}

}  // namespace dlr
