// SHA-256 (FIPS 180-4), for the fingerprints of what a disk's file system
// holds: a source's boot sector, FATs and directories.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dlr {

using Sha256Digest = std::array<uint8_t, 32>;

/// The hash of bytes given in any number of pieces.
class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t n);
  void update(std::string_view s) { update(s.data(), s.size()); }
  /// The digest of everything given; the object starts again afterwards.
  Sha256Digest finish();

 private:
  void block(const uint8_t* p);

  std::array<uint32_t, 8> state;
  std::array<uint8_t, 64> pending{};
  size_t held = 0;
  uint64_t length = 0;  // bytes given
};

/// The digest in 64 lower-case hexadecimal digits.
std::string hexdigest(const Sha256Digest& d);

}  // namespace dlr
