// Test support shared by the program and fault tests: catalogue bytes from
// fixture descriptions, and a fake host whose drive D: is a temporary
// directory, with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/fake_host.h"
#include "tools/fixture.h"

namespace dlr {

/// The bytes of the catalogue the description gives; the test fails when
/// the description is wrong.
inline std::string catalogue(std::string_view description) {
  std::string error;
  std::string bytes = buildcatalogue(description, &error);
  EXPECT_EQ(error, "") << description;
  return bytes;
}

class DriveTest : public ::testing::Test {
 protected:
  DriveTest() { host.env["DLR_DRIVE_D"] = dir.dir; }

  /// The keys typed from now on.
  void keys(const std::string& script) {
    host.keys.script = script;
    host.keys.pos = 0;
  }
  bool allkeysread() const { return host.keys.pos == host.keys.script.size(); }

  /// The names in drive D:, temporary files included, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  FakeHost host;
};

}  // namespace dlr
