#include "common/select/pattern.h"

namespace dlr {

namespace {

// The character at i of a zero-terminated text: NUL past its end.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int matchpattern(std::string_view pattern, std::string_view text) {
  if (at(pattern, 0) == '*' && at(pattern, 1) != '\0') return findtext(pattern.substr(1), text);
  size_t t = 0;
  for (size_t p = 0;; ++p) {
    char c = at(pattern, p);
    if (c == '*') return 1;
    if (c == '?') {
      // At the end of the text '?' matches nothing and the text stays there.
      if (at(text, t) != '\0') ++t;
      continue;
    }
    if (upcase(at(text, t)) != c) return 0;
    if (c == '\0') return 1;
    ++t;
  }
}

int matchtext(const std::optional<std::string>& pattern, const std::optional<std::string>& text) {
  if (!pattern || !text) return 0;
  return matchpattern(std::string_view(*pattern), std::string_view(*text));
}

int findtext(std::string_view needle, std::string_view text) {
  for (size_t start = 0; at(text, start) != '\0'; ++start) {
    for (size_t k = 0;; ++k) {
      if (at(needle, k) == '\0') return 1;
      char c = at(text, start + k);
      if (c == '\0') return 0;
      if (upcase(c) != at(needle, k)) break;
    }
  }
  return 0;
}

int matchspec(const SpecEntry& spec, const FileEntry& entry) {
  return matchpattern(spec.name, entry.block.nameview()) &&
         matchpattern(spec.ext, entry.block.extview());
}

}  // namespace dlr
