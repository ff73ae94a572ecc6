#include "dlrnotes/import.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "common/util/bytewords.h"
#include "dlrnotes/linereader.h"

namespace dlr {

namespace {

std::string_view from(std::string_view line, size_t column) {
  return column < line.size() ? line.substr(column) : std::string_view();
}

// At most n characters of the text, up to the first blank, upper-cased,
// into out.
void field(std::string_view text, size_t n, std::string& out) {
  char part[NameLength];
  size_t k = 0;
  for (n = std::min({n, text.size(), sizeof part}); k < n && text[k] != ' '; ++k) {
    const char c = text[k];
    part[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out.assign(part, k);
}

// The first CommentLength characters of the text, leading blanks skipped,
// cut at the first character below 32 or above 126, trailing blanks
// removed, into out.
void cleancomment(std::string_view text, std::string& out) {
  const char* p = text.data();
  const size_t n = std::min(text.size(), CommentLength);
  size_t first = 0;
  while (first < n && p[first] == ' ') ++first;
  size_t end = first;
  while (end + 8 <= n && bytewords::allplain(bytewords::load(p + end))) end += 8;
  while (end < n && p[end] >= 32 && p[end] <= 126) ++end;
  while (end > first && p[end - 1] == ' ') --end;
  out.assign(p + first, end - first);
}

uint8_t firstchar(std::string_view name) {
  return name.empty() ? 0 : static_cast<uint8_t>(name[0]);
}

// Narrows the positions [first, last) of the sorted list to those between
// the last sample whose name sorts before `name` and the first whose name
// sorts after it.
void narrow(const NameIndex& index, uint64_t name, uint16_t& first, uint16_t& last) {
  const size_t low = (first + NameSampleStep - 1) / NameSampleStep;
  const size_t high = std::min(index.sampleCount, (last + NameSampleStep - 1) / NameSampleStep);
  if (low >= high) return;
  const uint64_t* begin = index.samples.get();
  const size_t before =
      static_cast<size_t>(std::lower_bound(begin + low, begin + high, name) - begin);
  const size_t after =
      static_cast<size_t>(std::upper_bound(begin + before, begin + high, name) - begin);
  if (before > low) first = static_cast<uint16_t>((before - 1) * NameSampleStep + 1);
  if (after < high) last = static_cast<uint16_t>(after * NameSampleStep);
}

bool take(uint64_t& memoryLeft, const std::string& text) {
  if (text.size() + 1 > memoryLeft) return false;
  memoryLeft -= text.size() + 1;
  return true;
}

}  // namespace

bool parsecommentline(std::string_view line, const PassOptions& opt, CommentLine& out) {
  // The text of a line ends at a NUL byte, as the name fields do.
  line = line.substr(0, line.find('\0'));
  if (line.size() < opt.commentColumn) return false;
  std::string_view rest = from(line, opt.nameColumn);
  if (opt.fnext) {
    // A dot after the first NameLength + 1 characters ends a part too long
    // for a name, as no dot does: the name is cut and has no extension.
    size_t dot = rest.substr(0, NameLength + 1).find('.');
    std::string_view part = rest.substr(0, dot);
    field(part, NameLength, out.name);
    out.ext.clear();
    if (part.size() <= NameLength && dot != std::string_view::npos)
      field(rest.substr(dot + 1), ExtLength, out.ext);
  } else {
    field(rest, NameLength, out.name);
    field(from(line, opt.extColumn), ExtLength, out.ext);
  }
  cleancomment(from(line, opt.commentColumn), out.comment);
  return !out.comment.empty();
}

std::optional<CommentLine> parsecommentline(std::string_view line, const PassOptions& opt) {
  CommentLine out;
  if (!parsecommentline(line, opt, out)) return std::nullopt;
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
  const std::span<uint16_t> list(cat.workList.data(), cat.numFiles);
  // The sort compares the names and extensions of entries all over the
  // file table; their order numbers side by side are a fraction of its
  // size and stay in the caches. They are dropped before the import adds
  // its comments, so the run's peak of memory is not raised; without room
  // for them the entries are compared where they are.
  struct NameOrder {
    uint64_t name, ext;
  };
  std::unique_ptr<NameOrder[]> orders(new (std::nothrow) NameOrder[cat.numFiles]);
  if (orders) {
    for (uint16_t i = 0; i < cat.numFiles; ++i)
      orders[i] = {cat.files[i].block.nameorder(), cat.files[i].block.extorder()};
    // cmpfiles on keys 1 and 2, both ascending.
    qsort(con, list, [&](uint16_t a, uint16_t b) {
      const NameOrder &x = orders[a], &y = orders[b];
      if (x.name != y.name) return x.name < y.name ? -1 : 1;
      return x.ext < y.ext ? -1 : x.ext > y.ext ? 1 : 0;
    });
  } else {
    qsort(con, list, [&](uint16_t a, uint16_t b) { return cmpfiles(cat, keys, a, b); });
  }

  index.sampleCount = (list.size() + NameSampleStep - 1) / NameSampleStep;
  index.samples.reset(new (std::nothrow) uint64_t[index.sampleCount]);
  if (!index.samples) index.sampleCount = 0;
  for (size_t k = 0; k < index.sampleCount; ++k) {
    const uint16_t f = list[k * NameSampleStep];
    index.samples[k] = orders ? orders[f].name : cat.files[f].block.nameorder();
  }
  orders.reset();

  uint8_t previous = ' ';
  for (uint16_t i = 0; i < cat.numFiles; ++i) {
    uint8_t c = firstchar(cat.files[cat.workList[i]].block.nameview());
    if (c != previous) {
      index.nameEnd[previous] = i;
      index.nameStart[c] = i;
      previous = c;
    }
  }
  index.nameEnd[previous] = cat.numFiles;
}

AddResult addcomment(Catalogue& cat, const NameIndex& index, const CommentLine& line,
                     const PassOptions& opt, PassCounts& counts, uint64_t& memoryLeft) {
  uint8_t c = firstchar(line.name);
  AddResult result = AddResult::NoMatch;
  bool matched = false;
  // The list is sorted by name, then extension, so the scan of the
  // character's entries passes over those before the line's name and
  // extension and ends at the first one past them. The entries it passes
  // over are found by halving, so that a long run of names with the same
  // first character costs a few comparisons, not one for each.
  const uint16_t end = std::min(index.nameEnd[c], cat.numFiles);
  const uint64_t name = FileBlock::fieldorder(line.name, NameLength);
  const uint64_t ext = FileBlock::fieldorder(line.ext, ExtLength);
  auto order = [&](uint16_t pos) {
    const FileBlock& entry = cat.files[cat.workList[pos]].block;
    uint64_t other = entry.nameorder();
    if (name != other) return name < other ? -1 : 1;
    other = entry.extorder();
    return ext < other ? -1 : ext > other ? 1 : 0;
  };
  uint16_t first = index.nameStart[c], last = std::max(first, end);
  narrow(index, name, first, last);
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

PassCounts importfile(Console& con, Catalogue& cat, const NameIndex& index, Stream& in,
                      const PassOptions& opt) {
  PassCounts counts;
  uint64_t memoryLeft = con.host.availablememory();
  std::string text;
  // One line's parts, their storage lent from line to line.
  CommentLine line;
  while (readcommentline(in, text)) {
    ++counts.inputLines;
    if (!parsecommentline(text, opt, line)) continue;
    ++counts.appeared;
    if (addcomment(cat, index, line, opt, counts, memoryLeft) == AddResult::OutOfMemory) {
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
