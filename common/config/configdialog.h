// configure: the configuration entry point of DLRLIST and DLRNOTES. Mode 0
// is the start-up (defaults, the configuration file, the catalogue tables
// and the first load); mode 1 is the dialog that shows every setting, asks
// them one by one, applies changed table limits and offers to save.
#pragma once

#include <optional>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/console/console.h"

namespace dlr {

/// The program whose dialog runs: DLRNOTES asks for the subdirectory limit
/// without the "(at least 1)" hint.
enum class DialogForm { Lister, Notes };

/// What a program hands to configure besides its single records.
struct ConfigureSetup {
  DialogForm form = DialogForm::Lister;
  /// Mode 0: the configuration file named on the command line, if any.
  std::optional<std::string> givenName;
};

/// Mode 0: the defaults, then the configuration file. Read whole, the
/// tables are allocated for its limits and the database is loaded (getdlr
/// with the loader); otherwise the dialog runs, the tables are allocated at
/// its end and no database is loaded.
/// Mode 1: the dialog; returns when the user wants no (more) changes.
/// Changed limits release and reallocate the tables, with the user's consent
/// while a catalogue is in core. When the tables do not fit in memory and
/// the user answers ESC, the program ends with status 1. The configuration
/// file is read and written after the loader's drive check.
void configure(Console& con, Config& cfg, Catalogue& cat, Loader& loader,
               const ConfigureSetup& setup, int mode);

}  // namespace dlr
