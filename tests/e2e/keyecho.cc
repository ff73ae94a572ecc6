// keyecho: shows the code of every key as the Console's getkey returns it,
// one four-digit hex number a line, until 'q'. The end-to-end key tests
// type into it.
#include <cstdio>

#include "common/console/console.h"
#include "common/terminal/realhost.h"

int main() {
  auto host = dlr::makerealhost(dlr::TerminalUse::Screen, "keyecho");
  dlr::ScreenSettings settings;
  dlr::Console con(*host, settings);
  dlr::outtext(con, "keyecho ready", 1);
  dlr::newline(con, 1);
  for (;;) {
    uint16_t key = dlr::getkey(con);
    char line[8];
    std::snprintf(line, sizeof line, "%04X", key);
    dlr::outtext(con, line, 1);
    dlr::newline(con, 1);
    if (key == 'q') host->exitprogram(0);
  }
}
