#include "dlrnotes/import.h"

#include <algorithm>
#include <span>

#include "dlrnotes/linereader.h"

namespace dlr {

namespace {

std::string_view from(std::string_view line, size_t column) {
  return column < line.size() ? line.substr(column) : std::string_view();
}

// At most n characters, up to the first blank, upper-cased.
std::string field(std::string_view text, size_t n) {
  text = text.substr(0, n);
  text = text.substr(0, text.find(' '));
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string cleancomment(std::string_view text) {
  text = text.substr(0, CommentLength);
  size_t first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] < 32 || text[i] > 126) {
      text = text.substr(0, i);
      break;
    }
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

uint8_t firstchar(std::string_view name) { return name.empty() ? 0 : static_cast<uint8_t>(name[0]); }

bool take(uint64_t& memoryLeft, const std::string& text) {
  if (text.size() + 1 > memoryLeft) return false;
  memoryLeft -= text.size() + 1;
  return true;
}

}  // namespace

std::optional<CommentLine> parsecommentline(std::string_view line, const PassOptions& opt) {
  // The text of a line ends at a NUL byte, as the name fields do.
  line = line.substr(0, line.find('\0'));
  if (line.size() < opt.commentColumn) return std::nullopt;
  CommentLine out;
  std::string_view rest = from(line, opt.nameColumn);
  if (opt.fnext) {
    size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    out.name = field(part, NameLength);
    if (part.size() <= NameLength && dot != std::string_view::npos) out.ext = field(rest.substr(dot + 1), ExtLength);
  } else {
    out.name = field(rest, NameLength);
    out.ext = field(from(line, opt.extColumn), ExtLength);
  }
  out.comment = cleancomment(from(line, opt.commentColumn));
  if (out.comment.empty()) return std::nullopt;
  return out;
}

void buildnameindex(Console& con, Catalogue& cat, SortKeys& keys, NameIndex& index) {
  keys.sortKeys = {};
  keys.sortSigns = {};
  keys.sortKeys[0] = SortName;
  keys.sortKeys[1] = SortExt;
  keys.sortSigns[0] = keys.sortSigns[1] = 1;
  keys.numSortKeys = 2;
  for (uint16_t i = 0; i < cat.numFiles; ++i) cat.workList[i] = i;
  cat.workCount = cat.numFiles;
  outtext(con, "Sorting...", 1);
  qsort(con, std::span<uint16_t>(cat.workList.data(), cat.numFiles),
        [&](uint16_t a, uint16_t b) { return cmpfiles(cat, keys, a, b); });

  uint8_t previous = ' ';
  for (uint16_t i = 0; i < cat.numFiles; ++i) {
    uint8_t c = firstchar(cat.files[cat.workList[i]].name());
    if (c != previous) {
      index.nameEnd[previous] = i;
      index.nameStart[c] = i;
      previous = c;
    }
  }
  index.nameEnd[previous] = cat.numFiles;
}

AddResult addcomment(Catalogue& cat, const NameIndex& index, const CommentLine& line, const PassOptions& opt,
                     PassCounts& counts, uint64_t& memoryLeft) {
  uint8_t c = firstchar(line.name);
  AddResult result = AddResult::NoMatch;
  bool matched = false;
  // The list is sorted by name, then extension, so the scan of the
  // character's entries passes over those before the line's name and
  // extension and ends at the first one past them. The entries it passes
  // over are found by halving, so that a long run of names with the same
  // first character costs a few comparisons, not one for each.
  const uint16_t end = std::min(index.nameEnd[c], cat.numFiles);
  auto order = [&](uint16_t pos) {
    const FileEntry& entry = cat.files[cat.workList[pos]];
    int byName = line.name.compare(entry.name());
    return byName != 0 ? byName : line.ext.compare(entry.ext());
  };
  uint16_t first = index.nameStart[c], last = std::max(first, end);
  while (first < last) {
    uint16_t mid = static_cast<uint16_t>(first + (last - first) / 2);
    if (order(mid) > 0)
      first = static_cast<uint16_t>(mid + 1);
    else
      last = mid;
  }
  for (uint16_t pos = first; pos < end; ++pos) {
    if (order(pos) != 0) break;
    FileEntry& entry = cat.files[cat.workList[pos]];

    if (!opt.replace && entry.comment) continue;
    if (!take(memoryLeft, line.comment)) {
      result = AddResult::OutOfMemory;
      break;
    }
    entry.comment = line.comment;
    ++counts.entries;
    matched = true;
    result = AddResult::Matched;
    if (opt.category && (opt.replace || !entry.category)) {
      if (!take(memoryLeft, *opt.category)) {
        result = AddResult::OutOfMemory;
        break;
      }
      entry.category = *opt.category;
    }
  }
  // A line that gave its comment to an entry before memory ran out counts.
  if (matched) ++counts.linesAdded;
  return result;
}

PassCounts importfile(Console& con, Catalogue& cat, const NameIndex& index, Stream& in, const PassOptions& opt) {
  PassCounts counts;
  uint64_t memoryLeft = con.host.availablememory();
  std::string text;
  while (readcommentline(in, text)) {
    ++counts.inputLines;
    std::optional<CommentLine> line = parsecommentline(text, opt);
    if (!line) continue;
    ++counts.appeared;
    if (addcomment(cat, index, *line, opt, counts, memoryLeft) == AddResult::OutOfMemory) {
      showmessage(con, "Out of memory adding comment", 0);
      break;
    }
  }
  in.close();
  if (counts.entries > 0) cat.unsaved = true;
  return counts;
}

void reportcounts(Console& con, const PassCounts& counts) {
  // Counted in 32 bits and written whole: a long file must not show a
  // negative or wrapped count.
  newline(con, 1);
  newline(con, 1);
  outlong(con, static_cast<int32_t>(counts.inputLines), 0, 1);
  outtextline(con, " input lines", 1);
  outlong(con, static_cast<int32_t>(counts.appeared), 0, 1);
  outtextline(con, " appeared to have a filename and comment", 1);
  outlong(con, static_cast<int32_t>(counts.linesAdded), 0, 1);
  outtext(con, " different comments added to ", 1);
  outlong(con, static_cast<int32_t>(counts.entries), 0, 1);
  outtextline(con, " database entries", 1);
}

}  // namespace dlr
