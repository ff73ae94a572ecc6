// The programs' screen on a terminal of any size: how many rows it has, and
// how a screen model keeps what it shows when that count changes.
#pragma once

#include <cstdint>
#include <vector>

namespace dlr {

constexpr int ScreenColumns = 80;
/// The fewest rows the programs work in fully.
constexpr int LeastScreenRows = 16;

/// The rows a terminal needs for a screen configured to `configured` rows.
int neededrows(int configured);

/// True when a terminal of rows x columns is narrower than the screen or
/// lower than neededrows: it then shows the size notice on its last row. A
/// size of 0 is unknown and never too small.
bool toosmall(int configured, int rows, int columns);

/// The rows of the programs' screen on a terminal of rows x columns: the
/// configured count, or the terminal's when that is smaller; on a terminal
/// too small, the rows above its notice, but never fewer than neededrows.
/// The configured count when the size is unknown.
int screenrowsfor(int configured, int rows, int columns);

/// Gives a screen model of 80-cell rows (`cells`, two bytes a cell) `rows`
/// rows, its cursor on row `cursorrow`. Rows below the new last one are
/// dropped, unless the cursor is on one of them: then rows are dropped at
/// the top instead, as many as bring the cursor's row to the new last row.
/// New rows at the bottom are `blank` cells. Returns how many rows were
/// dropped at the top.
int refitrows(std::vector<uint8_t>& cells, int rows, int cursorrow, uint16_t blank);

}  // namespace dlr
