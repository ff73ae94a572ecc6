/*
 * Translates line ends over a binary stream. A read settles what was taken from the last window,
 * fetches one byte with CR and Ctrl-Z handled, then opens a window on the plain bytes behind it.
 * Writing works apart from that state and sends the text between line ends in runs.
 */
#include "common/platform/textstream.h"

#include <cstring>
#include <utility>

namespace dlr {

namespace {

constexpr int CtrlZ = 0x1A;

}  // namespace

void TextStream::settle() {
  // The binary stream must learn what was taken from the window before it is read again, or those
  // bytes would come twice.
  if (window) inner->skip(static_cast<size_t>(ahead - window));
  window = ahead = aheadEnd = nullptr;
}

void TextStream::openwindow() {
  std::basic_string_view<uint8_t> run = inner->buffered();
  if (run.empty()) return;
  const uint8_t* end = run.data() + run.size();
  if (const void* cr = std::memchr(run.data(), '\r', run.size()))
    end = static_cast<const uint8_t*>(cr);
  const size_t plain = static_cast<size_t>(end - run.data());
  // Only the bytes before the first CR are searched, so the window ends at whichever comes first.
  if (const void* z = plain ? std::memchr(run.data(), CtrlZ, plain) : nullptr)
    end = static_cast<const uint8_t*>(z);
  window = ahead = run.data();
  aheadEnd = end;
}

int TextStream::getbyte() {
  settle();
  if (atend) return -1;
  int c = held >= 0 ? std::exchange(held, -1) : inner->nextbyte();
  if (c == CtrlZ) {
    atend = true;
    return -1;
  }
  if (c == '\r') {
    const int next = inner->nextbyte();
    if (next == '\n') {
      openwindow();
      return next;
    }
    // No window opens here, as the held byte must go out first. In CR CR LF the second CR is held,
    // then meets its LF.
    held = next;
    return c;
  }
  if (c >= 0) openwindow();
  return c;
}

size_t TextStream::read(void* buf, size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  size_t got = 0;
  for (int c; got < n && (c = nextbyte()) >= 0;) p[got++] = static_cast<uint8_t>(c);
  return got;
}

size_t TextStream::write(const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    const auto* lf = static_cast<const char*>(std::memchr(p + done, '\n', n - done));
    const size_t upto = lf ? static_cast<size_t>(lf - (p + done)) : n - done;
    if (upto > 0) {
      const size_t put = inner->put(p + done, upto);
      done += put;
      if (put < upto) return done;
    }
    if (!lf) break;
    // A CR that went out without its LF leaves the LF uncounted.
    if (inner->put("\r\n", 2) != 2) return done;
    ++done;
  }
  return n;
}

bool textmode(OpenMode mode) {
  return mode == OpenMode::ReadText || mode == OpenMode::WriteText || mode == OpenMode::AppendText;
}

std::unique_ptr<Stream> inmode(std::unique_ptr<Stream> binary, OpenMode mode) {
  if (!binary || !textmode(mode)) return binary;
  return std::make_unique<TextStream>(std::move(binary));
}

}  // namespace dlr
