// Test support for the fault tests: a fake host whose drive D: is a
// temporary directory, catalogues from fixture descriptions, scripted keys
// and what the screen showed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config/config.h"
#include "common/console/console.h"
#include "common/platform/fake_host.h"
#include "tools/fixture.h"

namespace dlr {

inline std::string catalogue(std::string_view description) {
  std::string error;
  std::string bytes = buildcatalogue(description, &error);
  EXPECT_EQ(error, "") << description;
  return bytes;
}

class FaultTest : public ::testing::Test {
 protected:
  FaultTest() { host.env["DLR_DRIVE_D"] = dir.dir; }

  void keys(const std::string& script) {
    host.keys.script = script;
    host.keys.pos = 0;
  }

  /// The disk fills after `limit` more bytes; the screen starts empty.
  void fillafter(size_t limit) {
    host.disk.written = 0;
    host.disk.writelimit = limit;
    host.screen.bytes.clear();
    host.screen.textbytes.clear();
  }

  /// The text bytes shown, without the controls between them.
  bool shows(std::string_view text) const { return host.screen.textbytes.find(text) != std::string::npos; }

  /// The names in drive D:, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  FakeHost host;
  Config cfg;
  Console con{host, cfg};
};

}  // namespace dlr
