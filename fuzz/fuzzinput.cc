/*
 * Cuts one fuzz input into parts at the marks, joins parts back into one input, and aborts the run
 * when a checked property is false.
 */
#include "fuzz/fuzzinput.h"

#include <cstdio>
#include <cstdlib>

namespace dlr::fuzz {

std::vector<std::string> splitparts(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t at = rest.find(PartMark);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + PartMark.size());
  }
  parts.emplace_back(rest);
  // With count 3 and a single mark, the loop and the line above give two parts; this adds the
  // empty third, so callers may index every part unchecked.
  parts.resize(count);
  return parts;
}

std::string joinparts(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += PartMark;
    s += parts[i];
  }
  return s;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace dlr::fuzz
