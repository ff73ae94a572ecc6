// Shows the direct-video buffer on the terminal with as few bytes as it can.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/host.h"

namespace dlr {

/// The SGR sequence ("\x1b[0;...m") that shows a cell attribute: colour
/// attributes map PC colours to ANSI ones (bits 0 and 2 exchanged), bit 3
/// bold, bit 7 blink; monochrome ones follow the MDA (foreground 1 on black
/// underline, 0x70 reverse, bit 3 bold, bit 7 blink).
std::string sgrfor(uint8_t attr, bool monochrome);

/// True for the monochrome attributes that show nothing (0x00, 0x08, 0x80,
/// 0x88).
bool invisiblemono(uint8_t attr);

/// Keeps the last frame shown and draws only what changed.
class Renderer {
 public:
  /// Appends what brings the terminal from the last frame to f: the cells
  /// that changed, SGR only where the attribute changes, then the cursor.
  /// Nothing when nothing changed. The first frame, and the first after
  /// invalidate, clears the screen and draws every cell; then it returns
  /// true. On a terminal of fewer than `rows` rows or `columns` columns
  /// (0: no limit) nothing is drawn past its edges and the cursor stays on
  /// it.
  bool draw(const VideoFrame& f, bool utf8, std::string& out, int rows = 0, int columns = 0);
  /// The terminal was written outside the frames: redraw all next time.
  void invalidate() { valid = false; }
  /// True when a frame left its SGR attributes on the terminal.
  bool attributesset() const { return sgrsent; }
  /// Call after an SGR reset was sent outside.
  void attributesreset() { sgrsent = false; }

 private:
  std::vector<uint8_t> shown;
  int framerows = 0;
  bool monochrome = false;
  uint16_t cursor = 0;
  bool valid = false;
  bool sgrsent = false;  // sgr is what the terminal has now
  std::string sgr;
};

}  // namespace dlr
