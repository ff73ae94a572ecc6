/*
 * Lets a benchmark run the real file code while output to the discard name is only counted, and
 * plays it a fixed key script.
 */
#include "tests/support/benchhost.h"

namespace dlr {

std::unique_ptr<Stream> BenchFiles::open(const std::string& name, OpenMode mode) {
  bool reading = mode == OpenMode::ReadBinary || mode == OpenMode::ReadText;
  if (name == DiscardName) return reading ? nullptr : std::make_unique<DiscardStream>(discarded);
  // Straight to the host's streams: the fake's write limit is not wanted.
  return real->open(name, mode);
}

std::unique_ptr<Stream> BenchFiles::createnew(const std::string& path, const PathStatus* like,
                                              bool& existed) {
  existed = false;
  if (discards(path)) return std::make_unique<DiscardStream>(discarded);
  return real->createnew(path, like, existed);
}

// Both the text and the read position are reset, so one host can serve many runs; success means
// the position ended exactly at the script's end.
bool BenchHost::answer(std::string_view keys, const std::function<void()>& work) {
  this->keys.script.assign(keys);
  this->keys.pos = 0;
  try {
    work();
  } catch (const FakeExit&) {
    return false;
  }
  return this->keys.pos == this->keys.script.size();
}

}  // namespace dlr
