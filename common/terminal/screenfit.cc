/*
 * Works out how many rows the programs' screen gets on a terminal of a given size, and cuts or
 * extends a cell model to a new row count around its cursor.
 */
#include "common/terminal/screenfit.h"

#include <algorithm>
#include <cstddef>

namespace dlr {

namespace {

constexpr size_t RowBytes = ScreenColumns * 2;

}  // namespace

int neededrows(int configured) { return std::max(1, std::min(configured, LeastScreenRows)); }

bool toosmall(int configured, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return false;
  return columns < ScreenColumns || rows < neededrows(configured);
}

int screenrowsfor(int configured, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return configured;
  if (!toosmall(configured, rows, columns)) return std::min(configured, rows);
  // With 25 configured, 20 rows by 70 columns give 19, while 15 rows by 80 give 16, not 14.
  return std::max(neededrows(configured), std::min(configured, rows - 1));
}

int refitrows(std::vector<uint8_t>& cells, int rows, int cursorrow, uint16_t blank) {
  int had = static_cast<int>(cells.size() / RowBytes);
  rows = std::max(rows, 1);
  // Cursor row 22 going to 20 rows drops 22 - 19 = 3. The inner max keeps clamp's bounds in order
  // for an empty model.
  int dropped = std::clamp(cursorrow - (rows - 1), 0, std::max(had - 1, 0));
  if (dropped > 0)
    cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(
                                                   static_cast<size_t>(dropped) * RowBytes));
  size_t have = cells.size();
  cells.resize(static_cast<size_t>(rows) * RowBytes);
  for (size_t i = have; i + 1 < cells.size(); i += 2) {
    cells[i] = static_cast<uint8_t>(blank & 0xFF);
    cells[i + 1] = static_cast<uint8_t>(blank >> 8);
  }
  return dropped;
}

}  // namespace dlr
