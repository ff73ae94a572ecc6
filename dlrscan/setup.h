// What the folder of a user's first catalogue needs so that DLRLIST starts
// on it at once: a configuration file when none is found, and the plain
// printer definition when the folder has none. The old distribution disk
// brought both; DLRSCAN writes them beside a catalogue it creates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/config/config.h"
#include "common/platform/host.h"

namespace dlr {

/// The plain 80-column printer definition of the sample, one label
/// across (sample/DLRPRINT.DEF, built in byte for byte).
extern const std::string_view PlainPrinterDefinition;

/// The printer definition DLRLIST reads first: the name DLRPRINT gives
/// (its missing parts from DLRPRINT.DEF), else DLRPRINT.DEF in the current
/// folder.
std::string printdefinitionname(Host& host);

/// The configuration a new catalogue gets when none is found: the
/// defaults, with the largest limits the tables allow, since memory is no
/// longer scarce.
void setnewcatalogueconfig(Config& cfg);

/// True when something of any kind has the name (a dangling symbolic link
/// too): a file the setup never touches.
bool nametaken(Files& files, const std::string& name);

/// Writes the bytes as the new file `name` by the safe replacement, the
/// name given by a link once the file is complete, so that a file of that
/// name made meanwhile is never replaced; an empty text, or why it was not
/// written (nothing is then left of it).
std::string writenewfile(Files& files, const std::string& name, std::string_view bytes);

/// Writes the new configuration file `name` for the Config, as
/// writenewfile writes; an empty text, or why it was not written.
std::string writenewconfig(Files& files, const std::string& name, const Config& cfg);

}  // namespace dlr
