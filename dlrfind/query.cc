#include "dlrfind/query.h"

#include "common/catalogue/records.h"
#include "common/select/fileselect.h"
#include "common/select/pattern.h"
#include "common/util/cp437.h"

namespace dlr {

namespace {}  // namespace

std::string controlname(char c) {
  switch (c) {
    case '\t':
      return "a tab";
    case '\n':
      return "a line feed";
    case '\r':
      return "a carriage return";
    case '\x1b':
      return "an escape";
    default:
      break;
  }
  constexpr char hex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  return std::string("the control character 0x") + hex[b >> 4] + hex[b & 15];
}

namespace {

// The argument in code page 437 with its letters upper-cased, as the
// selection prompts read what is typed; none (with *why) when code page
// 437 cannot hold it.
std::optional<std::string> typedtext(std::string_view arg, std::string* why) {
  for (char c : arg)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      *why = controlname(c) + " cannot be searched for";
      return std::nullopt;
    }
  std::optional<std::string> text = cp437fromutf8(arg, Unmapped::Refuse);
  if (!text) {
    *why = "not a text of code page 437";
    return std::nullopt;
  }
  for (char& c : *text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A disk's name as the patterns see it: blank-padded to 11 characters.
// A shorter name may be stored ended by a line feed instead of blanks; it
// stands for the same name.
std::string shownvolume(const Catalogue& cat, uint16_t d) {
  std::string name(volumeview(cat, d));
  if (!name.empty() && name.back() == '\n') {
    name.pop_back();
    name.resize(VolumeNameLength, ' ');
  }
  return name;
}

}  // namespace

std::optional<SpecEntry> namepattern(std::string_view arg, std::string* why) {
  std::optional<std::string> text = typedtext(arg, why);
  if (!text) return std::nullopt;
  if (text->empty()) {
    *why = "empty pattern";
    return std::nullopt;
  }
  // Tested ahead of the lengths, since C:*.COM has a name part of only three characters and would
  // pass them.
  if (text->find_first_of("\\/:") != std::string::npos) {
    *why = "a file name pattern holds no drive or folder";
    return std::nullopt;
  }
  size_t dot = text->find('.');
  // Without a dot, npos exceeds any length, so the whole text counts as the name.
  size_t nameLength = std::min(dot, text->size());
  size_t extLength = dot == std::string::npos ? 0 : text->size() - dot - 1;
  // A.B.C needs the search for a second dot: its extension part B.C is three characters long and
  // within the limit.
  if (nameLength > SpecNameMax || extLength > SpecExtMax ||
      (dot != std::string::npos && text->find('.', dot + 1) != std::string::npos)) {
    *why = "a file name has at most 8 characters and an extension at most 3";
    return std::nullopt;
  }
  return splitspec(*text);
}

std::optional<std::string> volumepattern(std::string_view arg, std::string* why) {
  std::optional<std::string> text = typedtext(arg, why);
  if (!text) return std::nullopt;
  if (text->empty()) {
    *why = "empty pattern";
    return std::nullopt;
  }
  if (text->size() > VolumeNameLength) {
    *why = "a volume name has at most 11 characters";
    return std::nullopt;
  }
  return diskpattern(std::move(*text));
}

std::optional<std::string> containedtext(std::string_view arg, std::string* why) {
  // An empty text is accepted here; runquery makes it the pattern "*".
  return typedtext(arg, why);
}

std::vector<uint16_t> runquery(const Catalogue& cat, const Query& q) {
  using namespace fileoption;
  Selection sel;
  auto enable = [&sel](int option) {
    sel.optionList.push_back(option);
    sel.optionOn[static_cast<size_t>(option)] = true;
  };
  if (!q.names.empty()) {
    enable(NameSpecs);
    sel.nameSpecs = q.names;
  }
  // A leading '*' followed by more makes the pattern "contains the rest",
  // the rest taken literally; '*' alone matches every text there is.
  if (q.comment) {
    enable(Comment);
    sel.commentPattern = "*" + *q.comment;
  }
  if (q.category) {
    enable(Category);
    sel.categoryPattern = "*" + *q.category;
  }
  if (q.arcOnly) enable(OnlyArc);
  sel.numOptions = static_cast<uint16_t>(sel.optionList.size());

  // The disk pattern is tested once for each disk, on its name as shown.
  std::vector<bool> diskFound;
  if (q.disk)
    for (uint16_t d = 0; d < cat.numDisks; ++d)
      diskFound.push_back(matchpattern(*q.disk, shownvolume(cat, d)));
  auto ondisk = [&](uint16_t f) {
    const uint16_t d = filedisk(cat, f);
    return d < diskFound.size() ? diskFound[d] : matchpattern(*q.disk, volumeview(cat, d)) != 0;
  };

  const bool commentEntries = q.comment || q.category;
  const SpecList noExceptions;
  std::vector<uint16_t> found;
  for (uint16_t f = 0; f < cat.numFiles; ++f) {
    if (!commentEntries && cat.files[f].isCommentEntry()) continue;
    if (q.disk && !ondisk(f)) continue;
    if (!filerejected(cat, sel, noExceptions, f)) found.push_back(f);
  }
  return found;
}

}  // namespace dlr
