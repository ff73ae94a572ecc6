/*
 * Builds the catalogue of a shape on the first request and answers later ones from a map of names.
 */
#include "bench/inputs.h"

#include "tools/fixture.h"

namespace dlr {

std::string BenchInputs::catalogue(const BenchShape& shape, std::string* error) {
  auto key = std::make_tuple(shape.disks, shape.subdirs, shape.files, shape.seed);
  auto it = written.find(key);
  if (it != written.end()) return it->second;
  std::string name = "B" + std::to_string(written.size()) + ".DIR";
  std::string bytes = benchcatalogue(shape, error);
  if (bytes.empty() || !writefixturefile(dir.path(name), bytes, error)) return {};
  // Recorded only after a successful write, so a failed shape is tried again under the next free
  // number.
  written.emplace(key, name);
  return name;
}

}  // namespace dlr
