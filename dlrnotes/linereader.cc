#include "dlrnotes/linereader.h"

namespace dlr {

namespace {

/// What a byte of the file does to the line, once bit 7 is cleared.
enum class ByteRole { Character, End, Dropped, Tab };

ByteRole roleof(uint8_t c) {
  if (c >= ' ') return ByteRole::Character;
  if (c == '\n') return ByteRole::End;
  if (c == '\r') return ByteRole::Dropped;
  return c == '\t' ? ByteRole::Tab : ByteRole::Character;
}

}  // namespace

bool readcommentline(Stream& in, std::string& line) {
  // The line is built on the stack and stored once; the bytes the stream
  // has buffered are taken as a run, without a call for each.
  char text[CommentLineLength];
  size_t n = 0;
  bool ended = false, eof = false;
  while (!ended && n < CommentLineLength) {
    std::basic_string_view<uint8_t> run = in.buffered();
    uint8_t single;
    if (run.empty()) {
      int c = in.nextbyte();
      if (c < 0) {
        eof = true;
        break;
      }
      single = static_cast<uint8_t>(c);
      run = {&single, 1};
    }
    size_t i = 0;
    for (; i < run.size() && n < CommentLineLength; ++i) {
      const uint8_t c = run[i] & 0x7F;
      switch (roleof(c)) {
        case ByteRole::Character:
          text[n++] = static_cast<char>(c);
          continue;
        case ByteRole::Dropped:
          continue;
        case ByteRole::Tab:
          // A tab that reaches past the end of the line loses its other
          // blanks.
          do {
            text[n++] = ' ';
          } while (n % TabWidth != 0 && n < CommentLineLength);
          continue;
        case ByteRole::End:
          break;
      }
      ended = true;
      ++i;
      break;
    }
    // The single byte was taken out of the stream already.
    if (run.data() != &single) in.skip(i);
  }
  line.assign(text, n);
  return !eof;
}

}  // namespace dlr
