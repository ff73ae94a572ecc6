#include "dlrfind/emit.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "common/config/dates.h"
#include "common/platform/cp437.h"

namespace dlr {

namespace {

enum Field { Volume, Path, Name, Size, Date, Time, Archive, CommentField, CategoryField, FieldCount };

constexpr std::array<std::string_view, FieldCount> FieldNames = {
    "volume", "path", "name", "size", "date", "time", "archive", "comment", "category"};

constexpr std::string_view ColumnGap = "  ";
/// Output is handed to the stream in pieces of about this size.
constexpr size_t WriteChunk = 64 * 1024;

enum class EntryKind { File, Member, DiskComment, SubdirComment };

constexpr std::string_view kindname(EntryKind k) {
  switch (k) {
    case EntryKind::File: return "file";
    case EntryKind::Member: return "member";
    case EntryKind::DiskComment: return "disk comment";
    case EntryKind::SubdirComment: return "subdirectory comment";
  }
  return "";
}

/// The UTF-8 bytes of each code page 437 glyph (every one is in the
/// Basic Multilingual Plane, so three bytes at most).
struct GlyphTable {
  GlyphTable() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      appendutf8(s, cp437glyph(static_cast<uint8_t>(b)));
      glyphs[static_cast<size_t>(b)].length = static_cast<uint8_t>(s.size());
      s.copy(glyphs[static_cast<size_t>(b)].bytes, s.size());
    }
  }
  struct Glyph {
    uint8_t length = 0;
    char bytes[3] = {};
  };
  std::array<Glyph, 256> glyphs;
};

const GlyphTable& glyphtable() {
  static const GlyphTable table;
  return table;
}

bool plainascii(uint8_t b) { return b >= 0x20 && b < 0x7F; }

/// Appends the text with every byte as its glyph in UTF-8.
void appendglyphs(std::string& out, std::string_view text) {
  const GlyphTable& t = glyphtable();
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (plainascii(b)) continue;
    out.append(text.substr(run, i - run));
    const GlyphTable::Glyph& g = t.glyphs[b];
    out.append(g.bytes, g.length);
    run = i + 1;
  }
  out.append(text.substr(run));
}

/// Appends v as two digits; every field of a packed date or time is below
/// 100 (day 31, month 15, year 99, hours 31, minutes 63, seconds 62).
void appendtwo(std::string& out, unsigned v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void appendnumber(std::string& out, uint32_t v) {
  char digits[10];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;
  out.append(digits, static_cast<size_t>(end - digits));
}

bool leapyear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysinmonth(unsigned year, unsigned month) {
  constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapyear(year) ? 29 : days[month - 1];
}

/// One found entry, its texts in code page 437.
struct Entry {
  EntryKind kind = EntryKind::File;
  std::string volume;
  std::string_view path;
  std::string name;  // NAME.EXT; empty for a comment entry
  uint16_t number = 0;
  uint32_t size = 0;
  std::string archive;  // NAME.EXT of a member's .ARC file
  const std::optional<std::string>* comment = nullptr;
  const std::optional<std::string>* category = nullptr;

  bool hasFileData() const { return kind == EntryKind::File || kind == EntryKind::Member; }
};

std::string nameext(const FileEntry& e) {
  std::string text = e.name();
  std::string ext = e.ext();
  if (!ext.empty()) text += '.' + ext;
  return text;
}

Entry entryof(const Catalogue& cat, uint16_t f) {
  const FileEntry& e = cat.files[f];
  Entry out;
  out.number = f;
  if (isarcmember(cat, f))
    out.kind = EntryKind::Member;
  else if (e.isCommentEntry())
    out.kind = e.parent() == 0 ? EntryKind::DiskComment : EntryKind::SubdirComment;
  // A name shorter than 11 characters is stored padded, or ended by a line
  // feed; neither belongs to the name.
  out.volume = volumename(cat, filedisk(cat, f));
  while (!out.volume.empty() && (out.volume.back() == ' ' || out.volume.back() == '\n')) out.volume.pop_back();
  out.path = subdirpathof(cat, f);
  if (out.hasFileData()) out.name = nameext(e);
  out.size = e.size();
  if (out.kind == EntryKind::Member && arcfileof(cat, f) < cat.numFiles) out.archive = nameext(cat.files[arcfileof(cat, f)]);
  out.comment = &e.comment;
  out.category = &e.category;
  return out;
}

/// The date of the last unpackfiledate in the configured style, with each
/// number in two digits: MM/DD/YY by default, DD-Mon-YY for style 3.
void appenddate(std::string& out, const Catalogue& cat, const Config& cfg) {
  if (cfg.dateStyle == 3) {
    appendtwo(out, cat.workDay);
    out += '-';
    out += monthname(cat.workMonth).substr(0, 3);
    out += '-';
    appendtwo(out, cat.workYear);
    return;
  }
  std::array<unsigned, 3> n = inorder(cfg.dateOrder, cat.workDay, cat.workMonth, cat.workYear);
  appendtwo(out, n[0]);
  out += '/';
  appendtwo(out, n[1]);
  out += '/';
  appendtwo(out, n[2]);
}

void appendtime(std::string& out, const Catalogue& cat) {
  appendtwo(out, cat.workHours);
  out += ':';
  appendtwo(out, cat.workMinutes);
  out += ':';
  appendtwo(out, cat.workSeconds);
}

/// The texts of an entry's size, date and time, kept between entries so
/// that a run of entries allocates nothing for them.
struct NumberTexts {
  std::string size, date, time;
};

/// The fields of an entry as text in code page 437, in field order; they
/// point into the entry, the catalogue and `numbers`.
std::array<std::string_view, FieldCount> textfields(Catalogue& cat, const Config& cfg, const Entry& e,
                                                    NumberTexts& numbers) {
  std::array<std::string_view, FieldCount> f;
  f[Volume] = e.volume;
  f[Path] = e.path;
  f[Name] = e.name;
  numbers.size.clear();
  numbers.date.clear();
  numbers.time.clear();
  if (e.hasFileData()) {
    appendnumber(numbers.size, e.size);
    unpackfiledate(cat, e.number);
    appenddate(numbers.date, cat, cfg);
    appendtime(numbers.time, cat);
  }
  f[Size] = numbers.size;
  f[Date] = numbers.date;
  f[Time] = numbers.time;
  f[Archive] = e.archive;
  if (*e.comment) f[CommentField] = **e.comment;
  if (*e.category) f[CategoryField] = **e.category;
  return f;
}

/// Collects output and hands it to the stream in large pieces.
class Writer {
 public:
  explicit Writer(Stream& out) : out(out) { text.reserve(WriteChunk + 4096); }
  void endline(std::string_view end) {
    text += end;
    if (text.size() >= WriteChunk) pass();
  }
  /// Hands over what is left; false when any write failed.
  bool finish() {
    pass();
    return ok;
  }

  std::string text;

 private:
  void pass() {
    if (!text.empty() && out.put(text.data(), text.size()) != text.size()) ok = false;
    text.clear();
  }
  Stream& out;
  bool ok = true;
};

void emitcolumns(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries, Writer& w) {
  std::vector<std::array<std::string, FieldCount>> rows;
  rows.reserve(entries.size());
  std::array<size_t, FieldCount> width{};
  NumberTexts numbers;
  for (uint16_t f : entries) {
    Entry e = entryof(cat, f);
    std::array<std::string_view, FieldCount> fields = textfields(cat, cfg, e, numbers);
    std::array<std::string, FieldCount>& row = rows.emplace_back();
    // Each byte shows as one glyph, so a text's bytes are its width.
    for (size_t k = 0; k < FieldCount; ++k) {
      row[k] = fields[k];
      width[k] = std::max(width[k], row[k].size());
    }
  }
  for (const std::array<std::string, FieldCount>& row : rows) {
    size_t last = 0;
    for (size_t k = 0; k < FieldCount; ++k)
      if (!row[k].empty()) last = k;
    bool first = true;
    for (size_t k = 0; k <= last; ++k) {
      if (width[k] == 0) continue;
      if (!first) w.text += ColumnGap;
      first = false;
      size_t pad = width[k] - row[k].size();
      if (k == Size) w.text.append(pad, ' ');
      appendglyphs(w.text, row[k]);
      if (k != Size && k < last) w.text.append(pad, ' ');
    }
    w.endline("\n");
  }
}

void appendcsvfield(std::string& out, std::string_view text) {
  // After the glyphs no line end is left in a text; commas and quotes are
  // what needs quoting.
  if (text.find_first_of(",\"") == std::string_view::npos) {
    appendglyphs(out, text);
    return;
  }
  out += '"';
  for (size_t start = 0;;) {
    size_t quote = text.find('"', start);
    appendglyphs(out, text.substr(start, quote - start));
    if (quote == std::string_view::npos) break;
    out += "\"\"";
    start = quote + 1;
  }
  out += '"';
}

/// One line per entry of its fields, each written by `field`, with the
/// separator between them.
void emitdelimited(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries, Writer& w,
                   char separator, void (*field)(std::string&, std::string_view), std::string_view lineEnd) {
  NumberTexts numbers;
  for (uint16_t f : entries) {
    Entry e = entryof(cat, f);
    std::array<std::string_view, FieldCount> row = textfields(cat, cfg, e, numbers);
    for (size_t k = 0; k < FieldCount; ++k) {
      if (k > 0) w.text += separator;
      field(w.text, row[k]);
    }
    w.endline(lineEnd);
  }
}

void emitcsv(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries, Writer& w) {
  for (size_t k = 0; k < FieldCount; ++k) {
    if (k > 0) w.text += ',';
    w.text += FieldNames[k];
  }
  w.endline("\r\n");
  emitdelimited(cat, cfg, entries, w, ',', appendcsvfield, "\r\n");
}

/// A JSON string: the text's characters, control characters written as
/// escapes (they are characters of the text, but never raw bytes here).
void appendjsonstring(std::string& out, std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  const GlyphTable& t = glyphtable();
  out += '"';
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if (plainascii(b) && c != '"' && c != '\\') {
      out += c;
    } else if (b >= 0x80) {
      out.append(t.glyphs[b].bytes, t.glyphs[b].length);
    } else {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          out += "\\u00";
          out += hex[b >> 4];
          out += hex[b & 15];
      }
    }
  }
  out += '"';
}

void appendjsontext(std::string& out, const std::optional<std::string>& text) {
  if (text)
    appendjsonstring(out, *text);
  else
    out += "null";
}

/// The date and time of the last unpackfiledate as ISO 8601 local time
/// ("1988-03-27T14:05:08"), the date alone when the time is no time of
/// day; null when the date is no calendar date.
void appendisodate(std::string& out, const Catalogue& cat, uint16_t packed) {
  unsigned year = 1980 + (packed >> 9);
  unsigned month = cat.workMonth, day = cat.workDay;
  if (month < 1 || month > 12 || day < 1 || day > daysinmonth(year, month)) {
    out += "null";
    return;
  }
  out += '"';
  appendnumber(out, year);
  out += '-';
  appendtwo(out, month);
  out += '-';
  appendtwo(out, day);
  if (cat.workHours < 24 && cat.workMinutes < 60 && cat.workSeconds < 60) {
    out += 'T';
    appendtime(out, cat);
  }
  out += '"';
}

void emitjson(Catalogue& cat, const std::vector<uint16_t>& entries, Writer& w) {
  std::string& out = w.text;
  for (uint16_t f : entries) {
    Entry e = entryof(cat, f);
    out += "{\"volume\":";
    appendjsonstring(out, e.volume);
    out += ",\"path\":";
    appendjsonstring(out, e.path);
    out += ",\"name\":";
    appendjsonstring(out, e.name);
    out += ",\"size\":";
    if (e.hasFileData()) {
      appendnumber(out, e.size);
      unpackfiledate(cat, f);
      out += ",\"date\":";
      appendisodate(out, cat, cat.files[f].date());
    } else {
      out += "null,\"date\":null";
    }
    out += ",\"archive\":";
    if (e.kind == EntryKind::Member)
      appendjsonstring(out, e.archive);
    else
      out += "null";
    out += ",\"comment\":";
    appendjsontext(out, *e.comment);
    out += ",\"category\":";
    appendjsontext(out, *e.category);
    out += ",\"kind\":\"";
    out += kindname(e.kind);
    out += "\"}";
    w.endline("\n");
  }
}

}  // namespace

bool emitentries(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries, OutputForm form,
                 Stream& out) {
  Writer w(out);
  switch (form) {
    case OutputForm::Columns:
      emitcolumns(cat, cfg, entries, w);
      break;
    case OutputForm::Tabs:
      emitdelimited(cat, cfg, entries, w, '\t', appendglyphs, "\n");
      break;
    case OutputForm::Csv:
      emitcsv(cat, cfg, entries, w);
      break;
    case OutputForm::Json:
      emitjson(cat, entries, w);
      break;
  }
  return w.finish();
}

}  // namespace dlr
