// DLRFIND's output: the found entries as aligned columns, tab-separated
// lines, CSV or JSON, every text converted from code page 437 to UTF-8.
#pragma once

#include <cstdint>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/sources.h"
#include "common/config/config.h"
#include "common/platform/host.h"

namespace dlr {

/// The fields of every form, in this order: volume name, path, name.ext,
/// size, date, time, .ARC file of a member, comment, category.
enum class OutputForm {
  Columns,  // a terminal: aligned columns, control bytes as their glyphs
  Tabs,     // a pipe: the fields separated by tabs, control bytes as glyphs
  Csv,      // RFC 4180: a header row, CR LF, fields quoted where needed,
            // and a tenth field: the entry's kind, as JSON gives it
  Json,     // one object per line: numbers as numbers, ISO 8601 dates
};

/// The source of each disk, by disk number (none where it is not known).
using DiskSources = std::vector<std::optional<DiskSource>>;

/// The entries (file numbers) found in one catalogue.
struct FoundEntries {
  Catalogue* cat = nullptr;
  std::vector<uint16_t> entries;
  /// The catalogue's name as it is shown: UTF-8 without control bytes.
  std::string name;
  /// The sources of its disks, when they were read (--source, --extract).
  const DiskSources* sources = nullptr;
};

/// Writes the entries to out in the form: dates and times in the
/// configured date style (ISO 8601 in JSON), volume names without their
/// padding; with `sources`, the source field as below. False when a write
/// failed.
bool emitentries(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries,
                 OutputForm form, Stream& out, const DiskSources* sources = nullptr);

/// The entries of several catalogues in turn, as one output (one CSV
/// header, columns aligned over all of them); with `catalogueField` every
/// form begins each entry with a field "catalogue", its catalogue's name.
/// With `sourceField` each entry's disk's source follows as one more
/// field, "source" (its text by sourcetext, empty when it is not known; in
/// JSON an object of path, member and partition, or null), after the other
/// fields (CSV: after the kind; on a terminal the last column).
bool emitentries(const std::vector<FoundEntries>& found, const Config& cfg, OutputForm form,
                 bool catalogueField, Stream& out, bool sourceField = false);

/// A source as one text: its path, "//MEMBER" after it for an image in an
/// archive (no path holds "//"), " (partition N)" for a partition.
std::string sourcetext(const DiskSource& s);

}  // namespace dlr
