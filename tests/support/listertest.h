// The fixture of DLRLIST's own tests: its program object on a fake host,
// a folder of its own for its files (drive X: in memory), and fixture
// catalogues loaded the way the G key loads one.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "dlrlist/lister.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"

namespace dlr {

/// The Lister on a fake host of type H.
template <class H = MemoryHost>
class ListerTest : public HostTest<H> {
 protected:
  /// Writes the description as TEST.DIR in `dir` and loads it with getdlr,
  /// whose name question takes the keys already queued (a CR keeps the
  /// name). True when the catalogue is loaded.
  bool loadfixture(std::string_view description) {
    return writefixture(dir, "TEST.DIR", description) &&
           loadcatalogue(l.con, l.cat, l.loader, dir.path("TEST.DIR"));
  }

  Lister l{this->host};
  TestFolder<H> dir = testfolder(this->host, "/X:");
};

}  // namespace dlr
