// DLRLIST's program object: the single instances of one run, owned in one
// place and handed to the menu and the reports.
#pragma once

#include <cstdint>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/console/console.h"
#include "common/platform/host.h"
#include "common/select/fileselect.h"
#include "common/select/sort.h"
#include "dlrlist/output.h"
#include "dlrlist/printdef.h"

namespace dlr {

struct Lister {
  explicit Lister(Host& h) : host(h), con(h, cfg) {}
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  Host& host;
  /// Before con, which keeps a pointer to its screen settings. The raw and
  /// cooked console state is cfg.rawState.
  Config cfg;
  Console con;
  Catalogue cat;
  /// The run's drive check (its switch cleared by DLRREADY and /N), which
  /// every file access passes, and the command line's databaseNameGiven.
  Loader loader;
  Selection sel;
  SortKeys keys;
  OutputSink sink;
  PrinterDefinition def;
  /// The date and time the run started, as every listing heading prints
  /// them: captured once at start-up, never refreshed.
  DateTime start;
  /// Columns of the next column listing, backup check or cover run, 1 to
  /// MaxListColumns; the menu sets it before each.
  uint16_t listColumns = 1;
  /// The volume list's order: 0 name, 1 free space, 2 date indexed, 'U' -
  /// '0' unsorted. Ctrl-V presets 2.
  uint16_t volumeSortOption = 0;
};

}  // namespace dlr
