// Comment import: the lines of a comment file split into name, extension
// and comment by the pass's columns, and each comment attached to every
// catalogue entry of that name and extension through a sorted name index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/platform/host.h"
#include "common/select/sort.h"

namespace dlr {

/// A comment is cut to this many characters, counted from its column.
constexpr size_t CommentLength = 64;
constexpr size_t NameLength = 8;
constexpr size_t ExtLength = 3;

/// What the user chose for one pass. Columns count from 0.
struct PassOptions {
  bool fnext = true;  // "NAME.EXT" at the name column; else fixed columns
  size_t nameColumn = 0;
  size_t extColumn = 9;
  size_t commentColumn = 13;
  bool replace = false;                 // existing comments and categories are replaced
  std::optional<std::string> category;  // the common category, if any
};

/// The parts of one comment line: name and extension upper-cased, each
/// ending at its first blank; the comment cleaned.
struct CommentLine {
  std::string name;
  std::string ext;
  std::string comment;
};

/// Splits a line by the pass's format and columns. None when the line is
/// shorter than the comment column or its comment is empty. A name or
/// extension column beyond the end of the line gives an empty part.
std::optional<CommentLine> parsecommentline(std::string_view line, const PassOptions& opt);
/// The same into out, whose texts lend their storage; false for none.
bool parsecommentline(std::string_view line, const PassOptions& opt, CommentLine& out);

/// The counts of one pass.
struct PassCounts {
  uint32_t inputLines = 0;
  uint32_t appeared = 0;    // lines that appeared to have a name and comment
  uint32_t linesAdded = 0;  // lines whose comment went to at least one entry
  uint32_t entries = 0;     // entries that received a comment
};

/// Every this many entries of the sorted list, the index keeps the order
/// number of the name.
constexpr size_t NameSampleStep = 8;

/// For each first character c (0 for an empty name) the entries of the
/// sorted workList from nameStart[c] up to, not including, nameEnd[c] are
/// the names beginning with c. Absent characters have empty ranges.
struct NameIndex {
  NameIndex() {
    nameStart.fill(1);
    nameEnd.fill(0);
  }
  std::array<uint16_t, 256> nameStart;
  std::array<uint16_t, 256> nameEnd;
  /// FileBlock::nameorder of the entries at 0, NameSampleStep, 2 x
  /// NameSampleStep ... of the sorted list: a lookup finds the few entries
  /// between two of them that can hold its name before it reads entries,
  /// which lie all over the file table. None when there was no room.
  std::unique_ptr<uint64_t[]> samples;
  size_t sampleCount = 0;
};

/// Sorts all files into workList by name and extension (qsort with
/// cmpfiles on keys 1 and 2) and builds the index; writes "Sorting...".
void buildnameindex(Console& con, Catalogue& cat, SortKeys& keys, NameIndex& index);

enum class AddResult { NoMatch, Matched, OutOfMemory };

/// Gives the line's comment (and the common category) to every entry of its
/// name and extension, as the replace flag allows, and counts it. Each copy
/// comes out of memoryLeft; OutOfMemory when one does not fit (the entries
/// before keep theirs).
AddResult addcomment(Catalogue& cat, const NameIndex& index, const CommentLine& line,
                     const PassOptions& opt, PassCounts& counts, uint64_t& memoryLeft);

/// Reads the comment file to its end and adds every comment. When memory
/// runs out it shows "Out of memory adding comment" and stops reading.
/// Marks the catalogue unsaved once an entry has received a comment.
PassCounts importfile(Console& con, Catalogue& cat, const NameIndex& index, Stream& in,
                      const PassOptions& opt);

/// The three report lines of a pass.
void reportcounts(Console& con, const PassCounts& counts);

}  // namespace dlr
