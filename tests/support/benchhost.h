// The host the benchmarks run on: the fake host's scripted keyboard and the
// real file layer, the command-line programs' display that shows nothing,
// and the standard output and the file "NUL" counting their bytes and
// dropping them, so that a report is formatted whole and nothing piles up
// from run to run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/platform/commandhost.h"
#include "tests/support/fakehost.h"
#include "tests/support/windowstream.h"

namespace dlr {

/// Output streams opened on this name discard their bytes.
constexpr std::string_view DiscardName = "NUL";

/// A write-only stream that counts what it is given and keeps nothing: the
/// tests' RoomStream with a write buffer as a file stream has, so that the
/// writers take the same ways through it, and no limit.
class DiscardStream : public RoomStream {
 public:
  explicit DiscardStream(uint64_t& count) : RoomStream(32 * 1024), count(count) {}

 protected:
  void take(const char*, size_t n) override { count += n; }

 private:
  uint64_t& count;
};

/// The host's real files without the fake's write limit, and "NUL", an
/// output that discards its bytes and never exists. A report or a merge
/// written to it goes through the safe replacement: its temporary files
/// (NUL.dlrtmp.XXXXXX) discard their bytes too and take the name "NUL"
/// without a trace.
class BenchFiles : public FakeFiles {
 public:
  BenchFiles(FakeHost& h, uint64_t& discarded) : FakeFiles(h), discarded(discarded) {}
  std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) override;
  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                    bool& existed) override;
  bool exists(const std::string& name) override {
    return name != DiscardName && FakeFiles::exists(name);
  }
  LinkResult linkpath(const std::string& from, const std::string& to) override {
    return discards(from) ? LinkResult::Linked : FakeFiles::linkpath(from, to);
  }
  bool renamepath(const std::string& from, const std::string& to) override {
    return discards(from) || FakeFiles::renamepath(from, to);
  }
  bool removepath(const std::string& path) override {
    return discards(path) || FakeFiles::removepath(path);
  }

 private:
  /// "NUL" or one of its temporary files.
  static bool discards(std::string_view path) {
    return path == DiscardName ||
           (path.starts_with(DiscardName) && path.substr(DiscardName.size()).starts_with('.'));
  }

  uint64_t& discarded;
};

class BenchHost : public FakeHost {
 public:
  Display& display() override { return quiet; }
  Files& files() override { return benchfiles; }
  Stream& standardoutput() override { return nowhere; }

  /// Runs work with the keys as the keyboard's script. False when it asked
  /// for more keys than given (the fake ends the program then) or left some
  /// unread: the dialogue did not go the way the benchmark meant.
  bool answer(std::string_view keys, const std::function<void()>& work);

  uint64_t discarded = 0;  // bytes written to "NUL" streams
  uint64_t shown = 0;      // bytes written to the standard output
  NoDisplay quiet;
  BenchFiles benchfiles{*this, discarded};
  DiscardStream nowhere{shown};
};

}  // namespace dlr
