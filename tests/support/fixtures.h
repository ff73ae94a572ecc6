// Catalogues and configuration files for the tests, written from readable
// descriptions and by the programs' own writer, and catalogues loaded the
// ways the programs load them.
#pragma once

#include <cstdint>
#include <functional>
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

/// Writes the catalogue the description gives as the file `path`; false,
/// with a test failure telling why, when the description is wrong or the
/// file cannot be written.
bool writefixture(const std::string& path, std::string_view description);
/// The same through the files of a host.
bool writefixture(Files& files, const std::string& path, std::string_view description);

/// Loads the catalogue `name` with getdlr as the programs' G key does, the
/// keys queued on the fake keyboard answering its questions; true when it
/// loaded.
bool loadcatalogue(Console& con, Catalogue& cat, Loader& loader, const std::string& name);

/// The catalogue bytes read by readcatalogue, the way DLRSCAN and DLRFIND
/// load a catalogue, into tables allocated for `limit` entries of each
/// kind; the test fails unless they load whole.
void readfixture(Catalogue& cat, Host& host, const std::string& bytes, uint16_t limit,
                 const std::string& name = "TEST.DIR", uint64_t memory = uint64_t{1} << 30);

/// Writes a configuration file of the defaults as the programs' own writer
/// does, with `change` applied to the Config and the Console first (no
/// drive is checked); false when it was not written.
bool writeconfig(Files& files, const std::string& path, const std::function<void(Config&, Console&)>& change = {});
/// The same on the real disk.
bool writeconfig(const std::string& path, const std::function<void(Config&, Console&)>& change = {});

}  // namespace dlr
