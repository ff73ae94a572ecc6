// The bundled sample descriptions build, and DLRLIST's loader takes them
// whole within the small default limits.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/catalogue/loader.h"
#include "common/platform/fake_host.h"
#include "tools/fixture.h"

namespace dlr {
namespace {

std::string readsource(const std::string& name) {
  std::ifstream f(std::string(DLR_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(SampleTest, SampleCataloguesLoadWithinTheSmallLimits) {
  for (const char* name : {"sample/catalogue.txt", "sample/newdisks.txt"}) {
    SCOPED_TRACE(name);
    std::string description = readsource(name);
    ASSERT_FALSE(description.empty());
    std::string error;
    std::string bytes = buildcatalogue(description, &error);
    ASSERT_EQ(error, "");

    FakeHost host;
    TempDir dir;
    dir.write("SAMPLE.DIR", bytes);
    ScreenSettings settings;
    Console con(host, settings);
    Catalogue cat;
    ASSERT_EQ(allocatecatalogue(cat, host, 100, 200, 1000), 1);
    Loader loader;
    loader.databaseNameGiven = true;
    cat.fileName = dir.path("SAMPLE.DIR");
    getdlr(con, cat, loader);
    EXPECT_TRUE(cat.loaded) << host.screen.bytes;
    EXPECT_GT(cat.numDisks, 0);
    EXPECT_GT(cat.numFiles, cat.numDisks);
    EXPECT_NE(host.screen.bytes.find("Ready"), std::string::npos);
  }
}

}  // namespace
}  // namespace dlr
