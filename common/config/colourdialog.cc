#include "common/config/colourdialog.h"

#include <string_view>

#include "common/console/prompts.h"

namespace dlr {

namespace {

/// This edition asks whether colour is wanted before the grid.
constexpr bool AskForColour = true;

constexpr std::string_view StyleNames[] = {"none", "bold", "blink", "bold+blink"};
constexpr std::string_view ColourNames[] = {"black", "red",     "green", "yellow",
                                            "blue",  "magenta", "cyan",  "white"};
constexpr std::string_view RowLabels[] = {"  Normal text", "  Highlights   ", "  Status info  "};
constexpr std::string_view BorderLabel = "  Border color ";

constexpr int16_t MaxStyle = 3;
constexpr int16_t MaxColour = 7;

// Screen layout: the grid's first row, the column where the values start
// and the width of each value field.
constexpr int HeaderRow = 5;
constexpr int FirstRow = 7;
constexpr int ValueColumn = 19;
constexpr int FieldWidth = 12;
constexpr int BackgroundWidth = 7;
constexpr int LeaveRow = 12;

constexpr int StyleColumn = 0, ForeColumn = 1, BackColumn = 2;
constexpr int LastColumn = BackColumn;
constexpr int BorderRow = 3;
constexpr int BorderEntry = 3;

/// The names say what the screen shows: attrbyte takes the low three bits
/// of a colour and counts any style other than 1 to 3 as none.
std::string_view stylename(int16_t style) {
  return style >= 1 && style <= MaxStyle ? StyleNames[style] : StyleNames[0];
}
std::string_view colourname(int16_t colour) {
  return ColourNames[static_cast<uint16_t>(colour) & 7];
}

int16_t& cellof(ScreenSettings& s, int row, int column) {
  auto entry = static_cast<size_t>(row);
  if (column == StyleColumn) return s.colourStyle[entry];
  if (column == ForeColumn) return s.colourFore[entry];
  return s.colourBack[entry];
}

/// The grid in the attributes now set; returns its last row.
int redraw(Console& con, ScreenSettings& s) {
  applycolours(con, 0);
  movecursor(con, 0, FirstRow, 1);
  for (int row = 0; row < BorderRow; ++row) {
    auto entry = static_cast<size_t>(row);
    selectattr(con, row);
    outtext(con, RowLabels[entry], 1);
    selectattr(con, 0);
    putspaces(con, static_cast<int16_t>(ValueColumn - static_cast<int>(RowLabels[entry].size())),
              1);
    outfield(con, FieldWidth, stylename(s.colourStyle[entry]), 1);
    outfield(con, FieldWidth, colourname(s.colourFore[entry]), 1);
    outfield(con, BackgroundWidth, colourname(s.colourBack[entry]), 1);
    newline(con, 1);
  }
  if (con.screenMode != ColourScreen) return BorderRow - 1;

  // The border knows only none and bold.
  auto style = static_cast<uint16_t>(s.colourStyle[BorderEntry]);
  if (style > 2) style = 1;
  if (style > 1) style = 0;
  s.colourStyle[BorderEntry] = static_cast<int16_t>(style);
  outtext(con, BorderLabel, 1);
  putspaces(con, static_cast<int16_t>(ValueColumn - static_cast<int>(BorderLabel.size())), 1);
  outfield(con, FieldWidth, stylename(s.colourStyle[BorderEntry]), 1);
  outfield(con, FieldWidth, colourname(s.colourFore[BorderEntry]), 1);
  setvideoregs(con, con.videoOnValue, static_cast<uint8_t>(attrbyte(con, BorderEntry) + 48));
  return BorderRow;
}

/// The byte the dialog acts on: a key's character code, or an extended
/// key's scan code. The two share one table, so the letters H, G, K, M and P
/// move the cursor like the arrows and Home whose scan codes they equal, and
/// Alt+X (scan 0x2D) counts down like "-".
uint8_t dispatchcode(uint16_t key) {
  auto code = static_cast<uint8_t>(key & 0xFF);
  return code != 0 ? code : static_cast<uint8_t>(key >> 8);
}

/// The scan code in an extended key's code.
constexpr uint8_t scanof(uint16_t key) { return static_cast<uint8_t>(key >> 8); }

int wrap(int value, int last) { return value < 0 ? last : value > last ? 0 : value; }

/// An arrow step; the border row has no background cell, so a step onto
/// it is taken once more.
void step(int& row, int& column, int drow, int dcolumn, int lastRow) {
  row = wrap(row + drow, lastRow);
  column = wrap(column + dcolumn, LastColumn);
  if (row == BorderRow && column == BackColumn) {
    row = wrap(row + drow, lastRow);
    column = wrap(column + dcolumn, LastColumn);
  }
}

}  // namespace

void colourdialog(Console& con) {
  ScreenSettings& s = *con.settings;
  if (AskForColour && con.screenMode != MonochromeScreen) {
    outtext(con, "Do you want color? ", 1);
    s.colourWanted = static_cast<int16_t>(askyesno(con, s.colourWanted));
    applycolours(con, 1);
  }

  selectattr(con, 0);
  clearscreen(con, 1);
  outtextline(con,
              "Use + and - keys to cycle forward and backward through colors,\n"
              "cursor arrow keys to select which item is to be changed, and ENTER\n"
              "when done.  On a monochrome system, blue on black will give underline.",
              1);
  movecursor(con, ValueColumn, HeaderRow, 1);
  outtextline(con, "Attribute   Foreground  Background", 1);

  int row = 0, column = 0;
  for (;;) {
    int lastRow = redraw(con, s);
    movecursor(con, ValueColumn + FieldWidth * column, FirstRow + row, 1);
    placecursor(con);
    uint8_t code = dispatchcode(getkey(con));
    int16_t max = column == StyleColumn ? MaxStyle : MaxColour;
    int16_t& value = cellof(s, row, column);
    switch (code) {
      case '+':
        value = value >= 0 && value < max ? static_cast<int16_t>(value + 1) : int16_t{0};
        break;
      case '-':
        value = value > 0 && value <= max ? static_cast<int16_t>(value - 1) : max;
        break;
      case scanof(pckey::Right):
        step(row, column, 0, 1, lastRow);
        break;
      case scanof(pckey::Left):
        step(row, column, 0, -1, lastRow);
        break;
      case scanof(pckey::Down):
        step(row, column, 1, 0, lastRow);
        break;
      case scanof(pckey::Up):
        step(row, column, -1, 0, lastRow);
        break;
      case scanof(pckey::Home):
        row = column = 0;
        break;
      case pckey::Cr:
        movecursor(con, 0, LeaveRow, 1);
        return;
      default:
        beep(con);
        break;
    }
  }
}

}  // namespace dlr
