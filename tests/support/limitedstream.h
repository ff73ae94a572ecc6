// The one way the tests fill a disk: a room for writes that the streams
// writing into it share, and the stream that counts its bytes against it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/platform/host.h"

namespace dlr {

/// The bytes that may still be written, as the free space of a disk: every
/// stream counted against it takes its bytes out of the same room, and a
/// write that finds no more room fails.
struct WriteLimit {
  /// The bytes that may be written in all; SIZE_MAX for no limit.
  size_t writelimit = SIZE_MAX;
  /// The bytes written so far.
  size_t written = 0;

  /// How many more bytes fit.
  size_t room() const { return written < writelimit ? writelimit - written : 0; }
};

/// A stream whose writes count against a WriteLimit before they pass to the
/// stream beneath; a write cut short sets the error, as on a full disk, and
/// so do the flush, sync and close after it. Reads pass through unchanged.
class LimitedStream : public Stream {
 public:
  /// Over a stream of its own, counted against a limit it shares (the
  /// streams of one file system).
  LimitedStream(std::unique_ptr<Stream> inner, WriteLimit& limit)
      : owned(std::move(inner)), inner(*owned), limit(limit) {}
  /// Over a stream of its own, with a limit of its own of `bytes`.
  LimitedStream(std::unique_ptr<Stream> inner, size_t bytes)
      : owned(std::move(inner)), inner(*owned), own{bytes, 0}, limit(own) {}
  /// Over a stream the caller keeps, with a limit of its own of `bytes`.
  LimitedStream(Stream& inner, size_t bytes) : inner(inner), own{bytes, 0}, limit(own) {}
  /// Over a stream the caller keeps, counted against the caller's limit.
  LimitedStream(Stream& inner, WriteLimit& limit) : inner(inner), limit(limit) {}
  LimitedStream(const LimitedStream&) = delete;
  LimitedStream& operator=(const LimitedStream&) = delete;

  int getbyte() override { return inner.getbyte(); }
  size_t read(void* buf, size_t n) override { return inner.read(buf, n); }
  size_t write(const void* buf, size_t n) override {
    const size_t put = inner.write(buf, std::min(n, limit.room()));
    limit.written += put;
    if (put < n) failed = true;
    return put;
  }
  bool error() const override { return failed || inner.error(); }
  void clearerror() override {
    failed = false;
    inner.clearerror();
  }
  bool flush() override { return inner.flush() && !failed; }
  bool sync() override { return inner.sync() && !failed; }
  bool close() override { return inner.close() && !failed; }

 private:
  std::unique_ptr<Stream> owned;
  Stream& inner;
  WriteLimit own;
  WriteLimit& limit;
  bool failed = false;
};

}  // namespace dlr
