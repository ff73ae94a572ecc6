// A test stream that shows its bytes in the read-ahead buffer a few at a
// time, the way a file stream shows what it has read, so that the readers'
// runs through the buffer meet its end at every place.
#pragma once

#include <algorithm>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// Shows its bytes in the read-ahead buffer `run` at a time.
class WindowStream : public Stream {
 public:
  WindowStream(std::string bytes, size_t run) : bytes(std::move(bytes)), run(run) {}
  int getbyte() override { return refill() ? *ahead++ : -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void*, size_t) override { return 0; }
  bool error() const override { return false; }
  void clearerror() override {}
  bool flush() override { return true; }
  bool close() override { return true; }
  size_t consumed() const { return shown - static_cast<size_t>(aheadEnd - ahead); }

 private:
  bool refill() {
    if (ahead < aheadEnd) return true;
    if (shown >= bytes.size()) return false;
    ahead = reinterpret_cast<const uint8_t*>(bytes.data()) + shown;
    shown += std::min(run, bytes.size() - shown);
    aheadEnd = reinterpret_cast<const uint8_t*>(bytes.data()) + shown;
    return true;
  }
  std::string bytes;
  size_t run;
  size_t shown = 0;
};

}  // namespace dlr
