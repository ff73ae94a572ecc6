/*
 * Checks that encoded fields lie in memory lowest byte first and decode back to the values stored.
 */
#include "common/util/coding.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

TEST(Coding, FieldCodingRoundTrips) {
  uint8_t b[6] = {};
  encodelong(b, 0x89ABCDEF);
  encodeword(b + 4, 0xA55A);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[3], 0x89);
  EXPECT_EQ(b[4], 0x5A);
  EXPECT_EQ(decodelong(b), 0x89ABCDEFu);
  EXPECT_EQ(decodeword(b + 4), 0xA55A);
}

}  // namespace
}  // namespace dlr
