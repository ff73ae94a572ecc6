// DLRNOTES as a whole: start-up with its banner, the load of a catalogue
// with files, the passes over comment files, and the single save at the end.
#pragma once

#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/console/console.h"
#include "common/platform/host.h"
#include "common/select/sort.h"
#include "dlrnotes/import.h"

namespace dlr {

/// The banner's title and date lines; also what --version prints.
constexpr std::string_view NotesTitle = "DLRNOTES - DISKLORE comment import utility version 3.32";
constexpr std::string_view NotesDate = "April 8, 1988";

/// The single instances of one run.
struct Notes {
  explicit Notes(Host& h);

  Host& host;
  Config cfg;
  Console con;
  Catalogue cat;
  Loader loader;
  SortKeys keys;
  NameIndex index;
  /// No pass has finished yet: the sort and the index are still to be built,
  /// and there is nothing to save.
  bool firstPass = true;
};

/// How a pass ended.
enum class PassEnd {
  Finished,  // report shown
  Leave,     // no file name, or ESC at a question: the run ends
};

/// One pass: the comment file and its questions, the first pass's sort and
/// index, the import and its report lines.
PassEnd runpass(Notes& n);

/// The whole run; the exit status.
int runnotes(Notes& n);

}  // namespace dlr
