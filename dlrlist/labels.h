// Disk labels: one label per selected disk, several side by side, built one
// row at a time in memory and printed line by line. The report's entry
// point, printlabels, is declared with the other reports in reports.h.
//
// A row is labelPrintableLength lines of W bytes, where
//   W = labelWidth x labelColumns + labelSeparation x (labelColumns - 1) + 2,
// and label c (1 to labelColumns) starts (labelWidth + labelSeparation) x
// (c - 1) bytes into every line. A line is a text that ends at its first
// zero byte, or after W bytes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/platform/host.h"
#include "dlrlist/printdef.h"

namespace dlr {

/// One row of labels.
struct LabelRow {
  size_t width = 0;  // W
  size_t pitch = 0;  // labelWidth + labelSeparation
  int lines = 0;     // labelPrintableLength
  int columns = 0;   // labelColumns
  std::vector<char> bytes;
};

/// W for the definition's geometry; 0 when it would be negative (no label
/// columns and a separation above 2).
size_t labelrowwidth(const PrinterDefinition& def);

/// Sizes the row for the definition and fills it with blanks. False when
/// the host has not the memory for it.
bool allocatelabelrow(Host& host, LabelRow& row, const PrinterDefinition& def);

/// Fills every line with blanks.
void blanklabelrow(LabelRow& row);

/// Writes a text at label `slot`'s place on line `line` (from 0). In the
/// last label of the row it ends the line; in the others a blank follows
/// it, so the labels to its right stay visible. A text longer than the
/// label runs on into the next label's place, which that label's own text
/// overwrites when it is written later; it is cut at the end of the line.
/// Lines and places outside the row are not written.
void putlabeltext(LabelRow& row, int line, int slot, std::string_view text);

/// Ends line `line` at byte `column` (nothing when outside the row).
void endlabelline(LabelRow& row, int line, size_t column);

/// The text of a line: up to its first zero byte, at most W bytes.
std::string_view labelline(const LabelRow& row, int line);

}  // namespace dlr
