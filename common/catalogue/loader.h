// getdlr: loading a catalogue database file into the catalogue in core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/console/prompts.h"

namespace dlr {

/// What the program keeps for its loads.
struct Loader {
  /// The program's drive check: getdlr makes it before the catalogue is
  /// opened, configure before the configuration file is.
  DriveCheck drivecheck;
  /// The name came from the command line: the next load does not ask for
  /// it. Cleared by that load.
  bool databaseNameGiven = false;
};

/// The stream buffer of a load, taken out of the available memory first.
constexpr size_t LoadBufferSize = 2048;

/// What tells that a load ran out of memory.
constexpr std::string_view LoadOutOfCoreText =
    "Out of core in routine getdlr, quit and restart recommended";

/// How a read of a database file into the catalogue ended.
enum class LoadEnd { Done, ReadError, OutOfCore, NotDatabase, TooLarge };

/// One message of a failed load: its text and its showmessage flags.
struct LoadMessage {
  std::string text;
  int flags = 0;
};

struct LoadResult {
  LoadEnd end = LoadEnd::Done;
  /// What tells the user why the load failed, in order; none after Done.
  std::vector<LoadMessage> messages;
};

/// Reads the whole database on `in` (called `name` in the messages) into
/// the catalogue's tables, whose texts must already be released. Done: the
/// counts and entries hold the file. Otherwise the catalogue is left empty
/// (subdirectory 0 "Root" only) and the result holds the messages that
/// say why: the file is not a database, its counts pass the tables' sizes,
/// a record is damaged (with the numbers of the records reached), or its
/// texts need more than `memory` bytes.
LoadResult readcatalogue(Catalogue& cat, Stream& in, const std::string& name, uint64_t memory);

/// The most disks, subdirectories and files a load may bring.
struct LoadLimits {
  uint16_t disks = 0;
  uint16_t subdirs = 0;
  uint16_t files = 0;
};

/// readcatalogue for a program that loads one catalogue to read it and
/// end: the tables are allocated once the header is read, for the file's
/// own counts, after those are checked against the limits as readcatalogue
/// checks them against the tables' sizes. The tables, the stream buffer and
/// the texts come out of the memory the host has available; tables that do
/// not fit end the load as out of core. Messages as readcatalogue's.
LoadResult readsizedcatalogue(Catalogue& cat, Host& host, Stream& in, const std::string& name,
                              const LoadLimits& limits);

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
