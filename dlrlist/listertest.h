// Test support for DLRLIST's own tests: a fixture catalogue loaded into a
// Lister the way the G key loads one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/platform/fake_host.h"
#include "dlrlist/lister.h"
#include "tools/fixture.h"

namespace dlr {

/// Writes the description as TEST.DIR in `dir` and loads it with getdlr,
/// whose name question takes the keys already queued (a CR keeps the
/// name). True when the catalogue is loaded.
inline bool loadtestcatalogue(Lister& l, const TempDir& dir, std::string_view description) {
  std::string error;
  if (!writecatalogue(dir.path("TEST.DIR"), description, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  l.cat.fileName = dir.path("TEST.DIR");
  getdlr(l.con, l.cat, l.loader);
  return l.cat.loaded;
}

}  // namespace dlr
