// Bytes in memory as a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "common/platform/host.h"

namespace dlr {

/// A stream over bytes in memory: the configuration writer builds the
/// whole file in one before the replacement writes it, the fixture writer
/// builds a catalogue in one, and the tests, the fuzz targets and the
/// benchmarks read their inputs from one and take what is written in one.
/// Writes are added at the end and never fail; `failed`, the error
/// indicator, is set only by whoever holds the stream.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string content) : data(std::move(content)) {}
  int getbyte() override;
  size_t read(void* buf, size_t n) override;
  size_t write(const void* buf, size_t n) override;
  bool error() const override { return failed; }
  void clearerror() override { failed = false; }
  bool flush() override { return !failed; }
  bool close() override { return !failed; }

  std::string data;
  size_t pos = 0;
  bool failed = false;
};

}  // namespace dlr
