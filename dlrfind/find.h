// DLRFIND's run: the command line, the configuration and the catalogue
// loaded as the other programs load them, the query, the output, and the
// exit status as grep gives it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/config/config.h"
#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "dlrfind/emit.h"
#include "dlrfind/query.h"

namespace dlr {

constexpr ProgramInfo FindInfo{"DLRFIND - DISKLORE catalogue search utility version 1.0",
                               "December 25, 2026"};

/// Exit statuses, as grep's.
constexpr int FoundStatus = 0;
constexpr int NothingFoundStatus = 1;
constexpr int ErrorStatus = 2;

enum class InfoWord { Help, Version };
enum class Format { Text, Csv, Json };

/// What a command line asks for.
struct FindArgs {
  /// --help, -h or --version came first: answered, nothing else is done.
  std::optional<InfoWord> info;
  /// What is wrong with the command line, when something is.
  std::optional<std::string> error;
  /// -c, each time it is given: the catalogue names as given, or patterns
  /// (with * and ?) of the names of catalogues in a folder.
  std::vector<std::string> catalogues;
  Query query;
  Format format = Format::Text;
  /// --source: where each entry's disk came from, as one more field.
  bool source = false;
  /// --extract DIR: the files found copied out of their sources into DIR.
  std::optional<std::string> extract;
  /// --force: from sources that changed since they were catalogued too.
  bool force = false;
};

/// Reads the arguments (after the program name) up to the first error or
/// information word. Options may be given as "--disk PATTERN" or
/// "--disk=PATTERN" ("-c NAME" or "-cNAME"), anywhere among the patterns;
/// "--" ends them.
FindArgs parsefindargs(const std::vector<std::string>& args);

/// What one run of DLRFIND owns: the host, the configuration and the
/// catalogues searched.
struct Finder {
  explicit Finder(CommandHost& host) : host(host) {}
  CommandHost& host;
  Config cfg;
  std::vector<std::unique_ptr<Catalogue>> cats;
  /// With --source or --extract, the sources of each catalogue's disks.
  std::vector<std::unique_ptr<DiskSources>> sources;
};

/// The catalogues the -c values name, in the order searched: a name as
/// cataloguename gives it; a pattern (its last part holding * or ?) the
/// files of its folder whose names match it, case ignored, in name order
/// (numbers by their value: FLOPPIES.DIR, FLOPPIES2.DIR ... FLOPPIES10.DIR);
/// no value, the default catalogue. A name met again is left out. An empty
/// list, with *error set, when a pattern matches nothing or its folder
/// cannot be read.
std::vector<std::string> findcatalogues(CommandHost& host, const std::vector<std::string>& given,
                                        std::string* error);

/// Runs DLRFIND for the command line: messages go to standard error as
/// "dlrfind: TEXT" lines. The catalogues are searched in turn, each entry
/// of several named by its catalogue. Returns the exit status: FoundStatus
/// when an entry was found, NothingFoundStatus when none was, ErrorStatus
/// for a command line error, a catalogue that cannot be opened or read
/// (the others are searched), or output that could not be written.
int runfind(Finder& finder, const FindArgs& args);

}  // namespace dlr
