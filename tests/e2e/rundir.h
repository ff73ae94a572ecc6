// Files that a test run keeps in its directory: the configuration file and
// printer definitions.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/config/configfile.h"
#include "common/platform/fake_host.h"

namespace dlr::e2e {

/// Writes a configuration file of the defaults, with `change` applied to
/// the Config and the Console settings first; false when it was not
/// written.
inline bool writeconfig(const std::string& path, const std::function<void(Config&, Console&)>& change = {}) {
  FakeHost host;
  Config cfg;
  Console con(host, cfg);
  if (change) change(cfg, con);
  putconf(con, cfg, DriveCheck{.on = false}, path);
  return host.files().exists(path);
}

/// The text of a definition file: the comment, the printer name, no label
/// id, then values 3 to 22 (init strings, geometry, box characters) in
/// order.
inline std::string definitionfile(const std::string& name, const std::array<const char*, 20>& values) {
  std::string text = "test printer\n----\nprinter name\n" + name + "\nlabel id\n\n";
  for (const char* v : values) text += std::string("caption\n") + v + "\n";
  return text;
}

}  // namespace dlr::e2e
