/*
 * Checks month names, date text and calendar validity with tables of cases. The text cases run
 * through datetext, and so through putdatetext, with a fresh Config for each case, so no style or
 * order carries over to the next.
 */
#include "common/config/dates.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

TEST(MonthNameTest, NamesOutsideTheYearAreIllegal) {
  EXPECT_EQ(monthname(1), "January");
  EXPECT_EQ(monthname(12), "December");
  for (int m : {0, 13, 15, -1}) EXPECT_EQ(monthname(m), "illegal month") << m;
}

TEST(DateTextTest, EveryStyleInEveryPadding) {
  struct Case {
    int16_t style;
    unsigned day, month, year;
    DatePadding padding;
    const char* text;
  };
  // Day 7 and month 3 give "3/ 7" in style 0, so the month leads there; the day leads in style 1
  // and the year in style 2.
  const Case cases[] = {
      {0, 7, 3, 88, DatePadding::Blanks, " 3/ 7/88"},
      {0, 7, 3, 88, DatePadding::FirstBare, "3/ 7/88"},
      {0, 7, 3, 88, DatePadding::Zeros, "03/07/88"},
      {1, 27, 3, 8, DatePadding::Blanks, "27/ 3/ 8"},
      {2, 27, 3, 8, DatePadding::FirstBare, "8/ 3/27"},
      {2, 27, 3, 8, DatePadding::Zeros, "08/03/27"},
      {3, 7, 3, 88, DatePadding::Blanks, " 7-Mar-88"},
      {3, 7, 3, 88, DatePadding::FirstBare, " 7-Mar-88"},
      {3, 7, 3, 8, DatePadding::Zeros, "07-Mar-08"},
      // A damaged date: month 0 and 13 to 15 print the first letters of
      // "illegal month".
      {3, 0, 15, 0, DatePadding::Blanks, " 0-ill- 0"},
      {3, 31, 0, 99, DatePadding::Zeros, "31-ill-99"},
  };
  for (const Case& c : cases) {
    Config cfg;
    cfg.dateStyle = c.style;
    // Has to follow the dateStyle assignment: the slash form reads cfg.dateOrder, and the style is
    // all this test sets itself.
    setdateorder(cfg);
    EXPECT_EQ(datetext(cfg, c.day, c.month, c.year, c.padding), c.text) << c.style << " " << c.text;
  }
}

TEST(DatesTest, CalendarDates) {
  struct Case {
    unsigned year, month, day;
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has
    // one.
    bool valid;
  } cases[] = {
      {1988, 2, 29, true},  {1987, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {1988, 4, 31, false}, {1988, 12, 31, true}, {1988, 0, 1, false},  {1988, 13, 1, false},
      {1988, 1, 0, false},  {1988, 1, 32, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(calendardate(c.year, c.month, c.day), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
}  // namespace dlr
