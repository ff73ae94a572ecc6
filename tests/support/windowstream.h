// Test streams with the buffers of a file stream: one that shows its bytes
// in the read-ahead buffer a few at a time, the way a file stream shows
// what it has read, so that the readers' runs through the buffer meet its
// end at every place, and one that takes what is written through a write
// buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/host.h"
#include "tests/support/limitedstream.h"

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
/// a full disk (a WriteLimit of its own); the buffer is then closed.
class RoomStream : public Stream {
 public:
  explicit RoomStream(size_t size, size_t limit = SIZE_MAX) : buffer(size), limit{limit, 0} {
    reopen();
  }
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* p, size_t n) override {
    if (!drain()) return 0;
    const size_t fits = std::min(n, limit.room());
    keep(static_cast<const char*>(p), fits);
    failed = fits < n;
    if (failed) room = roomEnd = nullptr;
    return fits;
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

 protected:
  /// Takes bytes that have left the buffer or passed it by: they are held
  /// for bytes(). A stream that only counts them (the benchmarks') takes
  /// them otherwise; either way they count against the limit.
  virtual void take(const char* p, size_t n) { held.append(p, n); }

 private:
  void keep(const char* p, size_t n) {
    take(p, n);
    limit.written += n;
  }
  void reopen() {
    room = buffer.data();
    roomEnd = room + buffer.size();
  }
  bool drain() {
    if (failed) return false;
    const size_t n = static_cast<size_t>(room - buffer.data());
    const size_t fits = std::min(n, limit.room());
    keep(reinterpret_cast<const char*>(buffer.data()), fits);
    failed = fits < n;
    if (failed)
      room = roomEnd = nullptr;
    else
      reopen();
    return !failed;
  }
  std::vector<uint8_t> buffer;
  WriteLimit limit;
  std::string held;
  bool failed = false;
};

}  // namespace dlr
