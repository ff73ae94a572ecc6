// The fixtures most unit tests start from: a fake host whose keyboard
// types a script and whose files are in memory, the Console on it, and a
// folder of its own as its drive D:. A test that needs the real disk names
// FakeHost (the real file layer) and says why.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/config/config.h"
#include "common/console/console.h"
#include "tests/support/fakehost.h"
#include "tests/support/memoryfiles.h"

namespace dlr {

/// A fake host of type H (MemoryHost, or a test's own kind of it), keys
/// typed on its keyboard.
template <class H = MemoryHost>
class HostTest : public ::testing::Test {
 protected:
  /// The keys typed from now on.
  void keys(std::string script) { host.keys.type(std::move(script)); }
  bool allkeysread() const { return host.keys.allread(); }

  using HostType = H;  // for the fixtures built on this one
  H host;
};

/// The fake host H and a Console on it, in settings of type S: a Config,
/// or the Console's own ScreenSettings for the tests of the layers below
/// the configuration.
template <class S = Config, class H = MemoryHost>
struct FakeConsole {
  explicit FakeConsole(ConsoleForm form = ConsoleForm::Current) : con(host, cfg, form) {}
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  /// The keys typed from now on.
  void keys(std::string script) { host.keys.type(std::move(script)); }
  bool allkeysread() const { return host.keys.allread(); }

  using HostType = H;  // for the fixtures built on this one
  H host;
  S cfg;
  Console con;
};

/// FakeConsole as a test fixture.
template <class S = Config, class H = MemoryHost>
class HostConsoleTest : public ::testing::Test, public FakeConsole<S, H> {
 protected:
  using FakeConsole<S, H>::FakeConsole;
};

/// A test's own folder on its host: a folder in memory on a MemoryHost,
/// a fresh temporary directory on the real disk for a FakeHost (where
/// `dir` names nothing).
inline MemoryDir testfolder(MemoryHost& host, const std::string& dir) {
  return MemoryDir(host.memfiles, dir);
}
inline TempDir testfolder(FakeHost&, const std::string&) { return TempDir(); }
template <class H>
using TestFolder = decltype(testfolder(std::declval<H&>(), std::string()));

/// A fixture of type Base (a HostTest or a HostConsoleTest) whose host has
/// a folder of its own as drive D: (a temporary directory on a FakeHost).
template <class Base = HostTest<>>
class DriveTest : public Base {
 protected:
  template <class... Args>
  explicit DriveTest(Args&&... args) : Base(std::forward<Args>(args)...) {
    if constexpr (std::is_same_v<decltype(dir), TempDir>) this->host.env["DLR_DRIVE_D"] = dir.dir;
  }

  /// The names in drive D:, temporary files included, sorted.
  std::vector<std::string> names() const { return dir.names(); }

  TestFolder<typename Base::HostType> dir = testfolder(this->host, "/D:");
};

}  // namespace dlr
