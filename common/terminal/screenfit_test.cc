#include "common/terminal/screenfit.h"

#include <gtest/gtest.h>

#include <string>

namespace dlr {
namespace {

TEST(ScreenFit, TheScreenTakesTheConfiguredRowsOrWhatTheTerminalHas) {
  struct Case {
    int configured, rows, columns;
    int screenRows;
    bool small;
  } cases[] = {
      {25, 25, 80, 25, false},
      {25, 50, 132, 25, false},
      {25, 24, 80, 24, false},
      {25, 16, 80, 16, false},
      {43, 30, 100, 30, false},
      // Too small: the notice takes the last row, and the screen keeps 16.
      {25, 15, 80, 16, true},
      {25, 12, 80, 16, true},
      {25, 20, 70, 19, true},
      {25, 40, 79, 25, true},
      // A screen configured smaller needs no more rows than its own.
      {12, 12, 80, 12, false},
      {12, 11, 80, 12, true},
      // Size unknown (not a terminal): the configured rows.
      {25, 0, 0, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.configured) + " rows on " + std::to_string(c.columns) + " x " +
                 std::to_string(c.rows));
    EXPECT_EQ(screenrowsfor(c.configured, c.rows, c.columns), c.screenRows);
    EXPECT_EQ(toosmall(c.configured, c.rows, c.columns), c.small);
  }
}

/// A model of `rows` rows whose row r is filled with 'A' + r.
std::vector<uint8_t> rowsmodel(int rows) {
  std::vector<uint8_t> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 80; ++c) cells.insert(cells.end(), {static_cast<uint8_t>('A' + r), 0x07});
  return cells;
}

TEST(ScreenFit, RowsGoBelowTheCursorElseAtTheTopAndComeBackBlank) {
  struct Case {
    int cursorrow, rows;
    int dropped;
    char first, last;  // the rows' letters afterwards; ' ' blank
  } cases[] = {
      {5, 20, 0, 'A', 'T'},   // the cursor high up: the bottom rows go
      {24, 24, 1, 'B', 'Y'},  // the cursor on the bottom row: the top one goes
      {22, 20, 3, 'D', 'W'},  // as many as keep the cursor's row on the screen
      {10, 30, 0, 'A', ' '},  // more rows: blank ones below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cursor on row " + std::to_string(c.cursorrow) + ", " + std::to_string(c.rows) +
                 " rows");
    std::vector<uint8_t> cells = rowsmodel(25);
    EXPECT_EQ(refitrows(cells, c.rows, c.cursorrow, 0x0720), c.dropped);
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.rows) * 160);
    EXPECT_EQ(cells.front(), c.first);
    EXPECT_EQ(cells[cells.size() - 2], c.last);
    EXPECT_EQ(cells.back(), 0x07);
  }
}

}  // namespace
}  // namespace dlr
