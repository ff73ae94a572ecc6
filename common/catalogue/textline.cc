#include "common/catalogue/textline.h"

#include <algorithm>
#include <cstring>

#include "common/util/bytewords.h"
#include "common/util/coding.h"

namespace dlr {

namespace {

/// The physical line by the line rules, every byte read kept; `zero` is
/// set when a byte of it may be zero once bit 7 is cleared.
bool readwholeline(std::string& line, int max, Stream& in, bool& zero) {
  line.clear();
  zero = false;
  for (int i = 0; i < max;) {
    // The bytes the stream has buffered are taken as one run; without any,
    // one byte.
    std::basic_string_view<uint8_t> run = in.buffered();
    if (run.empty()) {
      int c = in.nextbyte();
      if (c < 0) return false;
      c &= 0x7F;
      if (c == '\n') return true;
      zero |= c == 0;
      line.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The line's end is found first, so that the text takes only the room
    // it needs: a loaded catalogue keeps thousands of them.
    const size_t n = std::min(run.size(), static_cast<size_t>(max - i));
    const uint8_t* from = run.data();
    const LineScan scan = scanline(run, n);
    const size_t k = scan.length;
    // Copied as they are, bit 7 cleared afterwards only when a byte may
    // have it.
    const size_t at = line.size();
    line.append(reinterpret_cast<const char*>(from), k);
    if (!scan.plain) {
      zero = true;
      char* to = line.data() + at;
      size_t j = 0;
      for (; j + 8 <= k; j += 8)
        bytewords::store(to + j, bytewords::load(to + j) & bytewords::Low7);
      for (; j < k; ++j) to[j] = static_cast<char>(to[j] & 0x7F);
    }
    i += static_cast<int>(k);
    in.skip(k < n ? k + 1 : k);
    if (k < n) return true;
  }
  // max bytes without a line end: the last one gives way to the terminator.
  if (!line.empty()) line.pop_back();
  return max >= 1;
}

}  // namespace

bool readtextline(std::string& line, int max, Stream& in) {
  bool zero;
  const bool ok = readwholeline(line, max, in, zero);
  // A text ends at its terminator: the bytes after a zero byte are read
  // with the line but are not part of it.
  if (size_t nul; zero && (nul = line.find('\0')) != std::string::npos) line.resize(nul);
  return ok;
}

int writetextline(std::string_view text, Stream& out) {
  // A byte whose low 7 bits are LF (0x8A is a typed 'e' grave in code page
  // 437) would end the line for every reader and shift all the records
  // after it; it is written as a blank.
  auto lineend = [](char c) { return (c & 0x7F) == '\n'; };
  const std::basic_string_view<uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                              text.size());
  if (scanline(bytes, bytes.size()).length < bytes.size()) {
    std::string safe(text);
    std::replace_if(safe.begin(), safe.end(), lineend, ' ');
    return writetextline(safe, out);
  }
  if (out.put(text.data(), text.size()) != text.size()) return -1;
  return out.putbyte('\n') ? 0 : -1;
}

uint16_t readword(Stream& in) {
  int lo = in.nextbyte();
  if (lo < 0) return WordEof;
  int hi = in.nextbyte();
  if (hi < 0) return WordEof;
  return static_cast<uint16_t>(lo | (hi << 8));
}

bool writeword(uint16_t value, Stream& out) {
  uint8_t b[2];
  encodeword(b, value);
  return out.put(b, 2) == 2;
}

}  // namespace dlr
