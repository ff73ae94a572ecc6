// The host the benchmarks run on: the fake host's scripted keyboard and the
// real file layer, with the screen, the standard output and the file "NUL"
// counting their bytes and dropping them, so that a report is formatted
// whole and nothing piles up from run to run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/fakehost.h"

namespace dlr {

/// Output streams opened on this name discard their bytes.
constexpr std::string_view DiscardName = "NUL";

/// A write-only stream that counts what it is given and keeps nothing. It
/// has a write buffer as a file stream has, so that the writers take the
/// same ways through it.
class DiscardStream : public Stream {
 public:
  explicit DiscardStream(uint64_t& count) : count(count) {
    room = buffer;
    roomEnd = buffer + sizeof buffer;
  }
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void*, size_t n) override {
    empty();
    count += n;
    return n;
  }
  bool error() const override { return false; }
  void clearerror() override {}
  bool flush() override {
    empty();
    return true;
  }
  bool close() override { return flush(); }

 private:
  void empty() {
    count += static_cast<uint64_t>(room - buffer);
    room = buffer;
    roomEnd = buffer + sizeof buffer;
  }

  uint64_t& count;
  uint8_t buffer[32 * 1024];
};

/// A screen that counts the bytes it would have shown.
class DiscardDisplay : public Display {
 public:
  void text(std::string_view b) override { bytes += b.size(); }
  void control(std::string_view b) override { bytes += b.size(); }
  void frame(const VideoFrame&) override {}
  void shadow(const VideoFrame&) override {}
  void flush() override {}

  uint64_t bytes = 0;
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
  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like, bool& existed) override;
  bool exists(const std::string& name) override { return name != DiscardName && FakeFiles::exists(name); }
  LinkResult linkpath(const std::string& from, const std::string& to) override {
    return discards(from) ? LinkResult::Linked : FakeFiles::linkpath(from, to);
  }
  bool renamepath(const std::string& from, const std::string& to) override {
    return discards(from) || FakeFiles::renamepath(from, to);
  }
  bool removepath(const std::string& path) override { return discards(path) || FakeFiles::removepath(path); }

 private:
  /// "NUL" or one of its temporary files.
  static bool discards(std::string_view path) {
    return path == DiscardName || (path.starts_with(DiscardName) && path.substr(DiscardName.size()).starts_with('.'));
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
  DiscardDisplay quiet;
  BenchFiles benchfiles{*this, discarded};
  DiscardStream nowhere{quiet.bytes};  // the standard output is the screen
};

}  // namespace dlr
