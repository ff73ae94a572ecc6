// configdemo: the configuration start-up of DLRLIST and DLRNOTES on the real
// terminal, for the end-to-end tests: configure with mode 0 (defaults, the
// configuration file, the tables and the first load, or the dialog), then
// the dialog once more with mode 1, then exit with status 0.
#include "common/config/configdialog.h"
#include "common/terminal/realhost.h"

int main() {
  auto host = dlr::makerealhost(dlr::TerminalUse::Screen, "configdemo");
  dlr::Config cfg;
  dlr::Console con(*host, cfg);
  dlr::Catalogue cat;
  dlr::Loader loader;
  dlr::ConfigureSetup setup;

  dlr::setcategorydefaults(cfg);
  dlr::configure(con, cfg, cat, loader, setup, 0);
  dlr::configure(con, cfg, cat, loader, setup, 1);
  dlr::placecursor(con);
  host->exitprogram(0);
}
