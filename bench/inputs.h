// The catalogue files of one benchmark run, written into one temporary
// directory the first time each is asked for and kept until the run ends,
// so that no benchmark pays for writing them.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "bench/catalogues.h"
#include "tests/support/fakehost.h"

namespace dlr {

class BenchInputs {
 public:
  /// The name of the catalogue of that shape in directory(); empty with
  /// *error set when it cannot be written.
  std::string catalogue(const BenchShape& shape, std::string* error);
  /// The host directory that holds the files.
  const std::string& directory() const { return dir.dir; }

 private:
  TempDir dir;
  std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint32_t>, std::string> written;
};

}  // namespace dlr
