// Catalogues and configuration files for the tests, written from readable
// descriptions and by the programs' own writer, and catalogues loaded the
// ways the programs load them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/console/console.h"

namespace dlr {

/// The bytes of the catalogue the description gives; the test fails when
/// the description is wrong.
std::string catalogue(std::string_view description);

/// The bytes of the catalogue the description gives; none, with a test
/// failure telling why, when the description is wrong.
std::optional<std::string> fixturecatalogue(std::string_view description);

/// Writes the catalogue the description gives as the file `name` of a
/// test's folder (a MemoryDir, or a TempDir on the real disk); false when
/// the description is wrong.
template <class Folder>
bool writefixture(const Folder& dir, const std::string& name, std::string_view description) {
  std::optional<std::string> bytes = fixturecatalogue(description);
  if (bytes) dir.write(name, *bytes);
  return bytes.has_value();
}

/// Loads the catalogue `name` with getdlr as the programs' G key does, the
/// keys queued on the fake keyboard answering its questions; true when it
/// loaded.
bool loadcatalogue(Console& con, Catalogue& cat, Loader& loader, const std::string& name);

/// The catalogue bytes read by readcatalogue, the way DLRSCAN and DLRFIND
/// load a catalogue, into tables allocated for `limit` entries of each
/// kind; the test fails unless they load whole.
void readfixture(Catalogue& cat, Host& host, const std::string& bytes, uint16_t limit,
                 const std::string& name = "TEST.DIR", uint64_t memory = uint64_t{1} << 30);

/// The bytes of a configuration file of the defaults as the programs' own
/// writer writes it, with `change` applied to the Config and the Console
/// first; none when it was not written.
std::optional<std::string> configfixture(const std::function<void(Config&, Console&)>& change = {});

/// Writes that configuration file as the file `name` of a test's folder;
/// false when it was not written.
template <class Folder>
bool writeconfig(const Folder& dir, const std::string& name,
                 const std::function<void(Config&, Console&)>& change = {}) {
  std::optional<std::string> bytes = configfixture(change);
  if (bytes) dir.write(name, *bytes);
  return bytes.has_value();
}

}  // namespace dlr
