// The bundled sample descriptions build, and DLRLIST's loader takes them
// whole within the small default limits.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/hosttest.h"
#include "tools/fixture.h"

namespace dlr {
namespace {

TEST(SampleTest, SampleCataloguesLoadWithinTheSmallLimits) {
  for (const char* name : {"sample/catalogue.txt", "sample/newdisks.txt"}) {
    SCOPED_TRACE(name);
    std::string description = sourcebytes(name);
    // An empty description would build without error into a catalogue with just the root, so it
    // has to be caught here.
    ASSERT_FALSE(description.empty());
    std::string error;
    std::string bytes = buildcatalogue(description, &error);
    // An ASSERT leaves the whole test, so a sample that fails to build keeps the later one from
    // being tried.
    ASSERT_EQ(error, "");

    FakeConsole<ScreenSettings> run;
    MemoryDir dir(run.host.memfiles, "/test");
    dir.write("SAMPLE.DIR", bytes);
    Catalogue cat;
    ASSERT_EQ(allocatecatalogue(cat, run.host, 100, 200, 1000), 1);
    Loader loader;
    loader.databaseNameGiven = true;
    EXPECT_TRUE(loadcatalogue(run.con, cat, loader, dir.path("SAMPLE.DIR")))
        << run.host.screen.bytes;
    EXPECT_GT(cat.numDisks, 0);
    // Together with the check above, this demands at least one disk and two files.
    EXPECT_GT(cat.numFiles, cat.numDisks);
    EXPECT_NE(run.host.screen.bytes.find("Ready"), std::string::npos);
  }
}

}  // namespace
}  // namespace dlr
