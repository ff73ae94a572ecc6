// DLRFIND's run: the command line, the configuration and the catalogue
// loaded as the other programs load them, the query, the output, and the
// exit status as grep gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/config/config.h"
#include "common/platform/host.h"
#include "dlrfind/emit.h"
#include "dlrfind/query.h"

namespace dlr {

constexpr ProgramInfo FindInfo{"DLRFIND - DISKLORE catalogue search utility version 1.0", "December 25, 2026"};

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
  /// -c: the catalogue name as given.
  std::optional<std::string> catalogue;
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
/// catalogue.
struct Finder {
  explicit Finder(CommandHost& host) : host(host) {}
  CommandHost& host;
  Config cfg;
  Catalogue cat;
};

/// Runs DLRFIND for the command line: messages go to standard error as
/// "dlrfind: TEXT" lines. Returns the exit status: FoundStatus when an
/// entry was found, NothingFoundStatus when none was, ErrorStatus for a
/// command line error, a catalogue that cannot be opened or read, or
/// output that could not be written.
int runfind(Finder& finder, const FindArgs& args);

}  // namespace dlr
