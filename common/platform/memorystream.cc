/*
 * Reads advance one shared position; writes append without moving it.
 */
#include "common/platform/memorystream.h"

#include <cstring>

namespace dlr {

int MemoryStream::getbyte() {
  if (pos >= data.size()) return -1;
  // Unsigned, so byte 0xFF gives 255, not the end's -1.
  return static_cast<uint8_t>(data[pos++]);
}

size_t MemoryStream::read(void* buf, size_t n) {
  // Comparing first keeps the subtraction from wrapping when pos is past the end.
  size_t got = pos < data.size() ? std::min(n, data.size() - pos) : 0;
  if (got) std::memcpy(buf, data.data() + pos, got);
  pos += got;
  return got;
}

size_t MemoryStream::write(const void* buf, size_t n) {
  data.append(static_cast<const char*>(buf), n);
  return n;
}

}  // namespace dlr
