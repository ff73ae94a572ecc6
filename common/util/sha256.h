// SHA-256 (FIPS 180-4), for the fingerprints of what a disk's file system
// holds: a source's boot sector, FAT and directories.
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
  /// Takes n whole blocks of 64 bytes.
  void blocks(const uint8_t* p, size_t n);

  std::array<uint32_t, 8> state;
  std::array<uint8_t, 64> pending{};
  size_t held = 0;
  uint64_t length = 0;  // bytes given
};

/// The compression of whole blocks into the state, in both forms, so that
/// the tests check each: in plain code, and by the processor's SHA
/// instructions (x86-64, where instructionsthere says it has them).
namespace sha256detail {
void portableblocks(uint32_t* state, const uint8_t* p, size_t n);
#if defined(__x86_64__)
void instructionblocks(uint32_t* state, const uint8_t* p, size_t n);
#endif
bool instructionsthere();
}  // namespace sha256detail

/// The digest in 64 lower-case hexadecimal digits.
std::string hexdigest(const Sha256Digest& d);

}  // namespace dlr
