// Files that a test run keeps in its directory: printer definitions, and
// the configuration file that writeconfig writes.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "tests/support/fixtures.h"

namespace dlr::e2e {

/// The text of a definition file: the comment, the printer name, no label
/// id, then values 3 to 22 (init strings, geometry, box characters) in
/// order.
inline std::string definitionfile(const std::string& name,
                                  const std::array<const char*, 20>& values) {
  std::string text = "test printer\n----\nprinter name\n" + name + "\nlabel id\n\n";
  for (const char* v : values) text += std::string("caption\n") + v + "\n";
  return text;
}

}  // namespace dlr::e2e
