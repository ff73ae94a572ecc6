/*
 * Wraps a libvterm terminal and turns its cells back into text. Bytes given to feed update the
 * cells, and during that call libvterm calls back into this object: lines leaving the top go to
 * scrolled, answers to queries go to replies. Rows are read from the cells anew on each request,
 * and transcript joins them to the scrolled lines for the searches.
 */
#include "tests/e2e/screen.h"

#include <vterm.h>

namespace dlr::e2e {

namespace {

// Codes the character in one to four bytes, six bits in each byte after the first. U+2500 takes
// the third branch: 0xE0 | 2, 0x80 | 0x14, 0x80 | 0, giving E2 94 80.
void pututf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

/// One cell's characters; an empty cell is a blank, the right half of a
/// wide character nothing.
void putcell(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) {
    out.push_back(' ');
    return;
  }
  for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
    // The value -1 marks the right half of a wide character, so a position in the text can differ
    // from the screen column.
    if (cell.chars[k] != static_cast<uint32_t>(-1)) pututf8(out, cell.chars[k]);
  }
}

std::string trimmed(std::string s) {
  s.resize(trimright(s).size());
  return s;
}

int pushline(int cols, const VTermScreenCell* cells, void* user) {
  std::string line;
  for (int c = 0; c < cols; ++c) putcell(line, cells[c]);
  static_cast<Screen*>(user)->scrolled.push_back(trimmed(std::move(line)));
  return 1;
}

void reply(const char* s, size_t len, void* user) {
  static_cast<Screen*>(user)->replies.append(s, len);
}

// The entries go by position, and pushline stands in the slot for lines scrolled off. The slot for
// taking lines back is null, so lines in scrolled stay there when the screen grows.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, pushline, nullptr,
};

}  // namespace

std::string_view trimright(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The callbacks keep this pointer, so the object must stay at its address for as long as vt lives.
Screen::Screen(int rows, int cols) : nrows(rows), ncols(cols) {
  vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, reply, this);
  vs = vterm_obtain_screen(vt);
  vterm_screen_set_callbacks(vs, &screenCallbacks, this);
  vterm_screen_reset(vs, 1);
}

// The screen layer vs belongs to vt and is freed with it.
Screen::~Screen() { vterm_free(vt); }

void Screen::feed(std::string_view bytes) {
  vterm_input_write(vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vs);
}

void Screen::resize(int rows, int cols) {
  vterm_set_size(vt, rows, cols);
  vterm_screen_flush_damage(vs);
  nrows = rows;
  ncols = cols;
}

std::string Screen::takereplies() {
  std::string r;
  // The swap empties replies, so each answer is handed out once.
  r.swap(replies);
  return r;
}

std::string Screen::row(int r) const {
  std::string line;
  for (int c = 0; c < ncols; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vs, VTermPos{r, c}, &cell);
    putcell(line, cell);
  }
  return trimmed(std::move(line));
}

Screen::Look Screen::look(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vs, VTermPos{r, c}, &cell);
  auto index = [](const VTermColor& colour, bool fore) {
    // The default test comes first, because a default colour also carries a palette or direct
    // value that would pass for a chosen one.
    if (fore ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
  };
  Look l;
  l.bold = cell.attrs.bold;
  l.underline = cell.attrs.underline != 0;
  l.blink = cell.attrs.blink;
  l.reverse = cell.attrs.reverse;
  l.fg = index(cell.fg, true);
  l.bg = index(cell.bg, false);
  return l;
}

std::string Screen::text() const {
  std::string all;
  for (int r = 0; r < nrows; ++r) {
    if (r > 0) all.push_back('\n');
    all += row(r);
  }
  return all;
}

// A row rewritten in place appears only as it is now. Blank rows between others are kept.
std::vector<std::string> Screen::transcript() const {
  std::vector<std::string> lines = scrolled;
  std::vector<std::string> visible;
  for (int r = 0; r < nrows; ++r) visible.push_back(row(r));
  while (!visible.empty() && visible.back().empty()) visible.pop_back();
  lines.insert(lines.end(), visible.begin(), visible.end());
  return lines;
}

bool Screen::contains(std::string_view text) const { return !lineswith(text).empty(); }

std::vector<std::string> Screen::lineswith(std::string_view text) const {
  // "Ready? " is searched as "Ready?", which a trimmed row can hold. A text of blanks alone
  // becomes empty and matches every line, and one that wraps onto a second row is not found.
  std::string_view needle = trimright(text);
  std::vector<std::string> found;
  for (const std::string& line : transcript()) {
    if (line.find(needle) != std::string::npos) found.push_back(line);
  }
  return found;
}

// Asked of libvterm's state layer, which counts rows and columns from 0.
int Screen::cursorrow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.row;
}

int Screen::cursorcol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.col;
}

}  // namespace dlr::e2e
