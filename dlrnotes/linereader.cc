#include "dlrnotes/linereader.h"

namespace dlr {

bool readcommentline(Stream& in, std::string& line) {
  line.clear();
  while (line.size() < CommentLineLength) {
    int c = in.getbyte();
    if (c < 0) return false;
    c &= 0x7F;
    if (c == '\n') return true;
    if (c == '\r') continue;
    if (c == '\t') {
      // A tab that reaches past the end of the line loses its other blanks.
      do {
        line += ' ';
      } while (line.size() % TabWidth != 0 && line.size() < CommentLineLength);
      continue;
    }
    line += static_cast<char>(c);
  }
  return true;
}

}  // namespace dlr
