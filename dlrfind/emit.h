// DLRFIND's output: the found entries as aligned columns, tab-separated
// lines, CSV or JSON, every text converted from code page 437 to UTF-8.
#pragma once

#include <cstdint>
#include <vector>

#include "common/catalogue/catalogue.h"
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

/// The entries (file numbers) found in one catalogue.
struct FoundEntries {
  Catalogue* cat = nullptr;
  std::vector<uint16_t> entries;
  /// The catalogue's name as it is shown: UTF-8 without control bytes.
  std::string name;
};

/// Writes the entries to out in the form: dates and times in the
/// configured date style (ISO 8601 in JSON), volume names without their
/// padding. False when a write failed.
bool emitentries(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries, OutputForm form,
                 Stream& out);

/// The entries of several catalogues in turn, as one output (one CSV
/// header, columns aligned over all of them); with `catalogueField` every
/// form begins each entry with a field "catalogue", its catalogue's name.
bool emitentries(const std::vector<FoundEntries>& found, const Config& cfg, OutputForm form, bool catalogueField,
                 Stream& out);

}  // namespace dlr
