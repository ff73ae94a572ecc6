#include "common/config/dates.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

TEST(MonthNameTest, NamesOutsideTheYearAreIllegal) {
  EXPECT_EQ(monthname(1), "January");
  EXPECT_EQ(monthname(12), "December");
  for (int m : {0, 13, 15, -1}) EXPECT_EQ(monthname(m), "illegal month") << m;
}

}  // namespace
}  // namespace dlr
