// The terminal as a user sees it: a libvterm screen (80 x 25 unless told
// otherwise), UTF-8 on, fed with everything a program writes, read back as
// rows of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace dlr::e2e {

class Screen {
 public:
  explicit Screen(int rows = 25, int cols = 80);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  /// Feeds bytes the program wrote.
  void feed(std::string_view bytes);
  /// A new size, as when the window is resized; what fits stays.
  void resize(int rows, int cols);
  /// What the terminal answered since the last call (replies to queries),
  /// to be sent back to the program.
  std::string takereplies();

  /// Row r (0-based) in UTF-8, trailing blanks dropped.
  std::string row(int r) const;
  /// The visible rows joined with '\n'.
  std::string text() const;
  /// Every line shown since the start: those scrolled off the top, then the
  /// visible rows, trailing blank rows dropped.
  std::vector<std::string> transcript() const;
  /// True when the text appears on one line of the transcript (trailing
  /// blanks of the text are ignored, as rows keep none).
  bool contains(std::string_view text) const;
  /// Lines of the transcript that contain the text.
  std::vector<std::string> lineswith(std::string_view text) const;

  /// How the terminal shows one cell.
  struct Look {
    bool bold = false, underline = false, blink = false, reverse = false;
    /// Palette index; -1 the terminal's default colour, -2 a direct colour.
    int fg = -1, bg = -1;
  };
  Look look(int r, int c) const;

  int cursorrow() const;
  int cursorcol() const;
  int rows() const { return nrows; }
  int cols() const { return ncols; }

  /// Scrolled-off lines, filled by the screen layer.
  std::vector<std::string> scrolled;
  std::string replies;

 private:
  VTerm* vt;
  VTermScreen* vs;
  int nrows, ncols;
};

/// The needle without its trailing blanks.
std::string_view trimright(std::string_view s);

}  // namespace dlr::e2e
