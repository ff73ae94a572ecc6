/*
 * Turns captured display bytes into the text a user would have read. Escape sequences are
 * recognised in one place and skipped by both the plain stripper and the transcript, which also
 * replays cursor movement on a growing list of lines. Just the last line can be written to;
 * earlier ones are finished, so nothing once shown is lost.
 */
#include "tests/support/transcript.h"

#include <vector>

namespace dlr {

namespace {

/// The end of the escape sequence "ESC [" ... that starts at `at`: its
/// final byte, or the end of the bytes when it is cut short.
size_t sequenceend(std::string_view bytes, size_t at) {
  // Starts past "ESC [", as '[' itself lies in the range of final bytes and would end the search
  // at once.
  size_t end = at + 2;
  while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
  return end;
}

bool startssequence(std::string_view bytes, size_t at) {
  return bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[';
}

}  // namespace

std::string withoutescapes(std::string_view bytes) {
  std::string plain;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // i is left on the final byte and the loop's own step passes it. A sequence cut short ends the
    // loop.
    if (startssequence(bytes, i))
      i = sequenceend(bytes, i);
    else
      plain += bytes[i];
  }
  return plain;
}

size_t count(std::string_view text, std::string_view what) {
  size_t n = 0;
  // Moves on by one place, not by the length of the match: "aa" stands twice in "aaa".
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string transcript(std::string_view bytes, Bells bells) {
  std::vector<std::string> lines(1);
  size_t col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    std::string& line = lines.back();
    if (startssequence(bytes, i)) {
      const size_t end = sequenceend(bytes, i);
      const std::string_view params = bytes.substr(i + 2, end - i - 2);
      const char final = end < bytes.size() ? bytes[end] : 0;
      // The smaller of the two, so that a cursor beyond the end of the line does not lengthen it.
      if (final == 'K') line.resize(std::min(col, line.size()));
      if (final == 'H' || final == 'J') {
        // An empty line is used again, so a clear followed by a move adds no blank line. Adding a
        // line may move the strings, so `line` must not be used after this.
        if (!line.empty()) lines.emplace_back();
        const size_t semicolon = params.find(';');
        // Columns count from 1 on the terminal and from 0 here: "5;10" gives 9. Without a
        // semicolon the column is the first.
        col = semicolon == std::string_view::npos
                  ? 0
                  : std::stoul(std::string(params.substr(semicolon + 1))) - 1;
      }
      i = end;
    } else if (c == '\n') {
      lines.emplace_back();
      col = 0;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\b') {
      if (col > 0) --col;
    } else if (c != '\a' || bells == Bells::Kept) {
      // After a move to the right the gap is filled with spaces, so that the character lands at
      // its column.
      if (line.size() < col) line.resize(col, ' ');
      if (col < line.size())
        line[col] = c;
      else
        line.push_back(c);
      ++col;
    }
  }
  std::string all = lines.front();
  for (size_t i = 1; i < lines.size(); ++i) all += "\n" + lines[i];
  return all;
}

}  // namespace dlr
