#include "common/util/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace dlr {
namespace {

std::string digestof(std::string_view s) {
  Sha256 h;
  h.update(s);
  return hexdigest(h.finish());
}

// The examples of FIPS 180-4 (NIST's "SHA256.pdf" and the short and long
// message vectors).
TEST(Sha256Test, NistExamples) {
  EXPECT_EQ(digestof(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digestof("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digestof("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(digestof(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Lengths about the block's end, where the padding takes one block or two
// (expected digests from another implementation).
TEST(Sha256Test, PaddingAtBlockEnds) {
  struct Case {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
      {56, "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
      {63, "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
      {64, "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
      {65, "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
      {119, "da18797ed7c3a777f0847f429724a2d8cd5138e6ed2895c3fa1a6d39d18f7ec6"},
      {120, "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (size_t i = 0; i < c.length; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(digestof(bytes), c.digest) << c.length;
    // The same bytes in pieces of every size give the same digest.
    for (size_t piece = 1; piece <= 65; piece += 7) {
      Sha256 h;
      for (size_t at = 0; at < bytes.size(); at += piece)
        h.update(std::string_view(bytes).substr(at, piece));
      EXPECT_EQ(hexdigest(h.finish()), c.digest) << c.length << " in pieces of " << piece;
    }
  }
}

// The processor's SHA instructions and the plain code compress the same
// blocks into the same state (the digests above come from whichever the
// machine has).
TEST(Sha256Test, BothFormsOfTheCompressionAgree) {
#if defined(__x86_64__)
  if (!sha256detail::instructionsthere()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::string bytes;
  uint32_t x = 12345;
  for (int i = 0; i < 64 * 7; ++i) bytes += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  for (size_t n = 1; n <= 7; ++n) {
    uint32_t a[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint32_t b[8];
    std::copy(a, a + 8, b);
    sha256detail::portableblocks(a, reinterpret_cast<const uint8_t*>(bytes.data()), n);
    sha256detail::instructionblocks(b, reinterpret_cast<const uint8_t*>(bytes.data()), n);
    EXPECT_TRUE(std::equal(a, a + 8, b)) << n << " blocks";
  }
#else
  GTEST_SKIP() << "the SHA instructions are x86-64's";
#endif
}

TEST(Sha256Test, StartsAgainAfterFinish) {
  Sha256 h;
  h.update("something else");
  h.finish();
  h.update("abc");
  EXPECT_EQ(hexdigest(h.finish()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace dlr
