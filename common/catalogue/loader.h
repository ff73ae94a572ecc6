// getdlr: loading a catalogue database file into the catalogue in core.
#pragma once

#include <functional>
#include <string>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"

namespace dlr {

/// Which program loads: the drive check differs.
enum class LoaderForm {
  Lister,  // DLRLIST: checkdriveready
  Notes,   // DLRNOTES: disk reset, then readychk
};

/// DLRNOTES's drive check: 0 when the drive can be read, nonzero when the
/// user gave up on it.
using ReadyCheck = std::function<int(Console& con, const std::string& name)>;

/// What the program keeps for its loads.
struct Loader {
  LoaderForm form = LoaderForm::Lister;
  /// DLRLIST's drive readiness check is on (DLRREADY and /N clear it).
  bool driveCheckOn = true;
  /// The name came from the command line: the next load does not ask for
  /// it. Cleared by that load.
  bool databaseNameGiven = false;
  /// DLRNOTES's readychk; without one the drive counts as ready.
  ReadyCheck readychk;
};

/// Asks for a database name and loads that file into the catalogue, whose
/// tables' sizes are the limits. Leaves the catalogue as it was when the
/// user declines, presses ESC, gives up on the drive or the file cannot be
/// opened; leaves it empty (subdirectory 0 "Root" only) after any failure
/// once the old catalogue was released. Every failure is told to the user.
///
/// The load's stream buffer and texts come out of the memory the host
/// reports available as the load starts; when they would need more the
/// load fails with "Out of core in routine getdlr, quit and restart
/// recommended".
void getdlr(Console& con, Catalogue& cat, Loader& loader);

}  // namespace dlr
