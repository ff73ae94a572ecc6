// The cells' field appenders print what printf prints for the same field.
#include "dlrlist/textformat.h"

#include <gtest/gtest.h>

#include <climits>

namespace dlr {
namespace {

using namespace std::string_literals;

TEST(TextFormat, PaddedTextsAsPrintfPrintsThem) {
  // The s suffix keeps the bytes after a zero byte, so "AB\0CD"s is five bytes long. printf stops
  // at the zero through c_str, and cstring makes the appenders stop there too.
  for (std::string text : {""s, "A"s, "README"s, "LONGERNAME"s, "AB\0CD"s, "\0X"s, "tab\there"s}) {
    for (int width : {-1, 0, 1, 3, 9, 11}) {
      SCOPED_TRACE(text + " " + std::to_string(width));
      std::string left = "x", right = "x";
      appendpadded(left, cstring(text), width);
      // With width -1 this must still come out left-justified, as "%*s" does for a negative width.
      appendpadded(right, cstring(text), width, false);
      EXPECT_EQ(left, "x" + format("%-*s", width, text.c_str()));
      EXPECT_EQ(right, "x" + format("%*s", width, text.c_str()));
      // A cell's text takes the same.
      CellText cell;
      cell += 'x';
      appendpadded(cell, cstring(text), width);
      EXPECT_EQ(cell.view(), left);
    }
  }
  EXPECT_EQ(cstring("AB\0CD"s), "AB");
}

// A cell's text never grows past its room, whatever it is given.
TEST(TextFormat, CellTextKeepsToItsRoom) {
  CellText cell;
  // Half the room plus one is 1025 bytes, so the second half is cut by two at 2048 and the appends
  // after it add nothing.
  const std::string half(CellText::Room / 2 + 1, 'a');
  cell += half;
  cell += half;
  cell.append(10, ' ');
  cell += 'z';
  EXPECT_EQ(cell.view(), (half + half).substr(0, CellText::Room));
  cell.clear();
  EXPECT_EQ(cell.view(), "");
}

TEST(TextFormat, NumbersAsPrintfPrintsThem) {
  for (unsigned long value : {0ul, 7ul, 42ul, 99ul, 100ul, 12345678ul, 123456789ul, ULONG_MAX}) {
    // A negative width also cancels the zero fill: 7 at width -3 is "7" and two blanks, even with
    // '0' given.
    for (int width : {-3, 0, 2, 8}) {
      SCOPED_TRACE(std::to_string(value) + " " + std::to_string(width));
      std::string blanks, zeros;
      appendnumber(blanks, value, width);
      appendnumber(zeros, value, width, '0');
      EXPECT_EQ(blanks, format("%*lu", width, value));
      EXPECT_EQ(zeros, format("%0*lu", width, value));
      CellText cell;
      appendnumber(cell, value, width, '0');
      EXPECT_EQ(cell.view(), zeros);
    }
  }
}

}  // namespace
}  // namespace dlr
