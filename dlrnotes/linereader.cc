#include "dlrnotes/linereader.h"

#include <cstdint>

#include "common/util/bytewords.h"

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

/// Copies eight bytes at a time, bit 7 cleared, from run[i] to text[n]
/// while none of them is below a blank (all are characters of the line)
/// and the line has room for them.
void copycharacters(std::basic_string_view<uint8_t> run, size_t& i, char* text, size_t& n) {
  while (i + 8 <= run.size() && n + 8 <= CommentLineLength) {
    const uint64_t w = bytewords::load(run.data() + i) & bytewords::Low7;
    if (bytewords::anybelow(w, ' ')) return;
    bytewords::store(text + n, w);
    i += 8;
    n += 8;
  }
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
    while (!ended && n < CommentLineLength) {
      copycharacters(run, i, text, n);
      if (i == run.size() || n == CommentLineLength) break;
      const uint8_t c = run[i++] & 0x7F;
      switch (roleof(c)) {
        case ByteRole::Character:
          text[n++] = static_cast<char>(c);
          break;
        case ByteRole::Dropped:
          break;
        case ByteRole::Tab:
          // A tab that reaches past the end of the line loses its other
          // blanks.
          do {
            text[n++] = ' ';
          } while (n % TabWidth != 0 && n < CommentLineLength);
          break;
        case ByteRole::End:
          ended = true;
          break;
      }
    }
    // The single byte was taken out of the stream already.
    if (run.data() != &single) in.skip(i);
  }
  line.assign(text, n);
  return !eof;
}

}  // namespace dlr
