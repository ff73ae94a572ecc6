/*
 * Turns descriptions and settings into file bytes in memory, and loads catalogues through getdlr
 * or readcatalogue, recording a test failure where a description is wrong or readcatalogue does
 * not finish.
 */
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include "common/config/configfile.h"
#include "common/platform/memorystream.h"
#include "tests/support/hosttest.h"
#include "tools/fixture.h"

namespace dlr {

std::optional<std::string> fixturecatalogue(std::string_view description) {
  std::string error;
  std::string bytes = buildcatalogue(description, &error);
  if (error.empty()) return bytes;
  ADD_FAILURE() << error << "\n" << description;
  return std::nullopt;
}

std::string catalogue(std::string_view description) {
  // fixturecatalogue has already failed the test by now; the empty string lets the caller run on.
  return fixturecatalogue(description).value_or("");
}

bool loadcatalogue(Console& con, Catalogue& cat, Loader& loader, const std::string& name) {
  cat.fileName = name;
  getdlr(con, cat, loader);
  return cat.loaded;
}

void readfixture(Catalogue& cat, Host& host, const std::string& bytes, uint16_t limit,
                 const std::string& name, uint64_t memory) {
  EXPECT_EQ(allocatecatalogue(cat, host, limit, limit, limit), 1);
  MemoryStream in(bytes);
  EXPECT_EQ(readcatalogue(cat, in, name, memory).end, LoadEnd::Done);
}

std::optional<std::string> configfixture(const std::function<void(Config&, Console&)>& change) {
  FakeConsole<> w;
  // The default argument is an empty function, and calling that would throw.
  if (change) change(w.cfg, w.con);
  putconf(w.con, w.cfg, DriveCheck{.on = false}, "DISKLORE.CNF");
  // nullopt here means that no such file came out of putconf.
  return w.host.memfiles.content("DISKLORE.CNF");
}

}  // namespace dlr
