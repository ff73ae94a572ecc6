// Every full-disk test fills its disk through a WriteLimit: the streams
// counted against one must share its room and fail as a full disk does.
#include "tests/support/limitedstream.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"

namespace dlr {
namespace {

TEST(LimitedStreamTest, StreamsSharingALimitFillOneRoomAndFailPastIt) {
  WriteLimit disk{5, 0};
  MemoryStream a, b;
  LimitedStream first(a, disk), second(b, disk);
  EXPECT_EQ(first.write("abc", 3), 3u);
  EXPECT_TRUE(first.flush());
  EXPECT_EQ(second.write("defg", 4), 2u);  // the room left
  EXPECT_EQ(disk.written, 5u);
  EXPECT_EQ(a.data + b.data, "abcde");
  EXPECT_TRUE(second.error());
  EXPECT_FALSE(second.flush());
  EXPECT_FALSE(second.close());
  EXPECT_FALSE(first.error());  // the other stream wrote whole

  second.clearerror();
  EXPECT_FALSE(second.error());
  EXPECT_EQ(second.write("h", 1), 0u);  // the disk is still full
  EXPECT_TRUE(second.error());
  EXPECT_FALSE(first.putbyte('x'));
  EXPECT_TRUE(first.error());
}

}  // namespace
}  // namespace dlr
