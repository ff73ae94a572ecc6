// A test stream that shows its bytes in the read-ahead buffer a few at a
// time, the way a file stream shows what it has read, so that the readers'
// runs through the buffer meet its end at every place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/host.h"

namespace dlr {

/// Shows its bytes in the read-ahead buffer `run` at a time.
class WindowStream : public Stream {
 public:
  WindowStream(std::string bytes, size_t run) : bytes(std::move(bytes)), run(run) {}
  int getbyte() override { return refill() ? *ahead++ : -1; }
  size_t read(void* buf, size_t n) override {
    auto* to = static_cast<uint8_t*>(buf);
    size_t got = 0;
    while (got < n && refill()) {
      const size_t take = std::min(n - got, static_cast<size_t>(aheadEnd - ahead));
      std::copy(ahead, ahead + take, to + got);
      ahead += take;
      got += take;
    }
    return got;
  }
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

/// Takes what is written through a write buffer of `size` bytes, as a file
/// stream does, so that the writers that fill the buffer themselves meet
/// its end at every place. Writing fails once `limit` bytes are held, as on
/// a full disk; the buffer is then closed.
class RoomStream : public Stream {
 public:
  explicit RoomStream(size_t size, size_t limit = SIZE_MAX) : buffer(size), limit(limit) { reopen(); }
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* p, size_t n) override {
    if (!drain()) return 0;
    const size_t take = std::min(n, limit - held.size());
    held.append(static_cast<const char*>(p), take);
    failed = take < n;
    if (failed) room = roomEnd = nullptr;
    return take;
  }
  bool error() const override { return failed; }
  void clearerror() override {}
  bool flush() override { return drain(); }
  bool close() override { return drain(); }
  /// Everything written so far.
  const std::string& bytes() {
    drain();
    return held;
  }

 private:
  void reopen() {
    room = buffer.data();
    roomEnd = room + buffer.size();
  }
  bool drain() {
    if (failed) return false;
    const size_t n = static_cast<size_t>(room - buffer.data());
    const size_t take = std::min(n, limit - held.size());
    held.append(reinterpret_cast<const char*>(buffer.data()), take);
    failed = take < n;
    if (failed)
      room = roomEnd = nullptr;
    else
      reopen();
    return !failed;
  }
  std::vector<uint8_t> buffer;
  size_t limit;
  std::string held;
  bool failed = false;
};

}  // namespace dlr
