#include "dlrfind/emit.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/config/dates.h"
#include "common/util/bytewords.h"
#include "common/util/cp437.h"

namespace dlr {

namespace {

enum Field {
  Volume,
  Path,
  Name,
  Size,
  Date,
  Time,
  Archive,
  CommentField,
  CategoryField,
  FieldCount
};

constexpr std::array<std::string_view, FieldCount> FieldNames = {
    "volume", "path", "name", "size", "date", "time", "archive", "comment", "category"};

constexpr std::string_view ColumnGap = "  ";
/// Output is handed to the stream in pieces of about this size.
constexpr size_t WriteChunk = 64 * 1024;

enum class EntryKind { File, Member, DiskComment, SubdirComment };

constexpr std::string_view kindname(EntryKind k) {
  switch (k) {
    case EntryKind::File:
      return "file";
    case EntryKind::Member:
      return "member";
    case EntryKind::DiskComment:
      return "disk comment";
    case EntryKind::SubdirComment:
      return "subdirectory comment";
  }
  return "";
}

/// v as two digits; every field of a packed date or time is below 100
/// (day 31, month 15, year 99, hours 31, minutes 63, seconds 62).
char* puttwo(char* p, unsigned v) {
  *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

/// The date of the last unpackfiledate in the configured style, with each
/// number in two digits: MM/DD/YY by default, DD-Mon-YY for style 3.
char* putdate(char* p, const Catalogue& cat, const Config& cfg) {
  return putdatetext(p, cfg, cat.workDay, cat.workMonth, cat.workYear, DatePadding::Zeros);
}

char* puttime(char* p, unsigned hours, unsigned minutes, unsigned seconds) {
  p = puttwo(p, hours);
  *p++ = ':';
  p = puttwo(p, minutes);
  *p++ = ':';
  return puttwo(p, seconds);
}

/// The UTF-8 bytes of each code page 437 glyph (every one is in the
/// Basic Multilingual Plane, so three bytes at most).
struct GlyphTable {
  GlyphTable() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      appendutf8(s, cp437glyph(static_cast<uint8_t>(b)));
      Glyph& g = glyphs[static_cast<size_t>(b)];
      g.length = static_cast<uint8_t>(s.size());
      s.copy(g.bytes, s.size());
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

/// True when all eight bytes are plain ASCII and none is one of `unwanted`.
template <char... Unwanted>
bool allwanted(uint64_t w) {
  return bytewords::allplain(w) && (!bytewords::anyof(w, static_cast<uint8_t>(Unwanted)) && ...);
}

/// Copies the text to `to` when every byte of it is plain ASCII and none
/// is one of `unwanted`, which is then its own output, and returns true;
/// false, with nothing copied, otherwise. The bytes are tested a word at a
/// time, the last word overlapping the one before it, so that nothing
/// beyond the text is read.
template <char... Unwanted>
bool copyplain(std::string_view text, char*& to) {
  using bytewords::load;
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (!allwanted<Unwanted...>(load(p + i))) return false;
    if (!allwanted<Unwanted...>(load(p + n - 8))) return false;
  } else if (n >= 4) {
    if (!allwanted<Unwanted...>(load(p, 4) | load(p + n - 4, 4) << 32)) return false;
  } else if (n > 0) {
    // Up to three bytes, the word's other bytes a plain letter.
    const uint64_t w = bytewords::spread('A') << 24 | load(p + n - 1, 1) << 16 |
                       load(p + n / 2, 1) << 8 | load(p, 1);
    if (!allwanted<Unwanted...>(w)) return false;
  }
  bytewords::copy(to, p, n);
  to += n;
  return true;
}

/// No byte of a text takes more than this many bytes of output: a JSON
/// escape \u00XX (a glyph takes three at most, a padded column four).
constexpr size_t MostPerByte = 6;
/// Room for what a line has besides its texts: separators, JSON names.
constexpr size_t LineFrame = 1024;

/// Collects output in one buffer and hands it to the stream in large
/// pieces. Each line first asks for the room it can need at most, so the
/// appends that build it check nothing.
class Writer {
 public:
  explicit Writer(Stream& out)
      : out(out), buffer(WriteChunk + 16 * LineFrame), at(buffer.data()), table(glyphtable()) {}

  /// Makes room for a line whose texts have `textBytes` bytes in all.
  void beginline(size_t textBytes) {
    size_t room = textBytes * MostPerByte + LineFrame;
    if (static_cast<size_t>(buffer.data() + buffer.size() - at) >= room) return;
    pass();
    if (buffer.size() < room) {
      buffer.resize(room);
      at = buffer.data();
    }
  }
  /// Ends a line; a full chunk goes to the stream.
  void endline(std::string_view end) {
    put(end);
    if (static_cast<size_t>(at - buffer.data()) >= WriteChunk) pass();
  }
  /// Hands over what is left; false when any write failed.
  bool finish() {
    pass();
    return ok;
  }

  void put(char c) { *at++ = c; }
  void put(std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  }
  void blanks(size_t n) {
    std::memset(at, ' ', n);
    at += n;
  }
  void two(unsigned v) { at = puttwo(at, v); }
  void time(const DateTime& t) {
    at = puttime(at, static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                 static_cast<unsigned>(t.second));
  }
  void number(uint32_t v) { at = std::to_chars(at, at + 10, v).ptr; }
  /// The text with every byte as its glyph in UTF-8: a text of plain
  /// ASCII, which is its own glyph, is copied whole.
  void glyphs(std::string_view text) {
    if (copyplain(text, at)) return;
    for (char c : text) glyph(c);
  }
  /// Text that is UTF-8 already, as it is.
  void utf8(std::string_view text) { put(text); }
  /// A CSV field: quoted, its quotes doubled, when it holds a comma or a
  /// quote. After the glyphs no line end is left in a text.
  void csvfield(std::string_view text, bool isutf8 = false) {
    if (copyplain<',', '"'>(text, at)) return;
    auto plain = [&](std::string_view part) { isutf8 ? utf8(part) : glyphs(part); };
    if (text.find(',') == std::string_view::npos && text.find('"') == std::string_view::npos) {
      plain(text);
      return;
    }
    put('"');
    for (size_t start = 0;;) {
      size_t quote = text.find('"', start);
      plain(text.substr(start, quote - start));
      if (quote == std::string_view::npos) break;
      put("\"\"");
      start = quote + 1;
    }
    put('"');
  }
  /// A JSON string: the text's characters, control characters written as
  /// escapes (they are characters of the text, but never raw bytes here).
  /// The bytes above 0x7F are code page 437, or UTF-8 kept as it is.
  void jsonstring(std::string_view text, bool isutf8 = false) {
    constexpr char hex[] = "0123456789abcdef";
    put('"');
    // A text of plain ASCII without a quote or a backslash goes as it is.
    if (copyplain<'"', '\\'>(text, at)) {
      put('"');
      return;
    }
    for (char c : text) {
      uint8_t b = static_cast<uint8_t>(c);
      if ((plainascii(b) && c != '"' && c != '\\') || (isutf8 && b >= 0x80)) {
        *at++ = c;
      } else if (b >= 0x80) {
        glyph(c);
      } else {
        *at++ = '\\';
        switch (c) {
          case '"':
            put('"');
            break;
          case '\\':
            put('\\');
            break;
          case '\b':
            put('b');
            break;
          case '\f':
            put('f');
            break;
          case '\n':
            put('n');
            break;
          case '\r':
            put('r');
            break;
          case '\t':
            put('t');
            break;
          default:
            put("u00");
            put(hex[b >> 4]);
            put(hex[b & 15]);
        }
      }
    }
    put('"');
  }

 private:
  /// One byte as its glyph.
  void glyph(char c) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (plainascii(b)) {
      *at++ = c;
      return;
    }
    const GlyphTable::Glyph& g = table.glyphs[b];
    std::memcpy(at, g.bytes, 3);
    at += g.length;
  }

  void pass() {
    size_t n = static_cast<size_t>(at - buffer.data());
    if (n > 0 && out.put(buffer.data(), n) != n) ok = false;
    at = buffer.data();
  }

  Stream& out;
  std::vector<char> buffer;
  char* at;
  const GlyphTable& table;
  bool ok = true;
};

/// A file's NAME.EXT, kept in the entry.
struct NameText {
  char bytes[FileNameField + FileExtField] = {};
  size_t length = 0;

  void set(const FileEntry& e) {
    std::string_view name = e.block.nameview(), ext = e.block.extview();
    name.copy(bytes, name.size());
    length = name.size();
    if (!ext.empty()) {
      bytes[length++] = '.';
      length += ext.copy(bytes + length, ext.size());
    }
  }
  std::string_view view() const { return {bytes, length}; }
};

/// One found entry, its texts in code page 437.
struct Entry {
  EntryKind kind = EntryKind::File;
  std::string_view volume;
  std::string_view path;
  NameText name;     // empty for a comment entry
  NameText archive;  // a member's .ARC file
  uint16_t number = 0;
  uint32_t size = 0;
  const std::optional<std::string>* comment = nullptr;
  const std::optional<std::string>* category = nullptr;

  bool hasFileData() const { return kind == EntryKind::File || kind == EntryKind::Member; }
};

void setentry(Entry& out, const Catalogue& cat, uint16_t f) {
  const FileEntry& e = cat.files[f];
  out.number = f;
  out.kind = EntryKind::File;
  if (isarcmember(cat, f))
    out.kind = EntryKind::Member;
  else if (e.isCommentEntry())
    out.kind = e.parent() == 0 ? EntryKind::DiskComment : EntryKind::SubdirComment;
  // A name shorter than 11 characters is stored padded, or ended by a line
  // feed; neither belongs to the name.
  out.volume = volumeview(cat, filedisk(cat, f));
  while (!out.volume.empty() && (out.volume.back() == ' ' || out.volume.back() == '\n'))
    out.volume.remove_suffix(1);
  out.path = subdirpathof(cat, f);
  out.name.length = 0;
  if (out.hasFileData()) out.name.set(e);
  out.archive.length = 0;
  if (out.kind == EntryKind::Member && arcfileof(cat, f) < cat.numFiles)
    out.archive.set(cat.files[arcfileof(cat, f)]);
  out.size = e.size();
  out.comment = &e.comment;
  out.category = &e.category;
}

/// The source field of each disk of a catalogue, made once: the text as
/// the terminal shows it (also for CSV), and the JSON value.
class SourceFields {
 public:
  SourceFields(const Catalogue& cat, const DiskSources* sources) : cat(cat) {
    if (!sources) return;
    for (const std::optional<DiskSource>& s : *sources) {
      std::string text, json = "null";
      if (s) {
        appendterminaltext(text, sourcetext(*s));
        json = "{\"path\":" + jsonhost(s->path) +
               ",\"member\":" + (s->member.empty() ? std::string("null") : jsonhost(s->member)) +
               ",\"partition\":" +
               (s->partition ? std::to_string(s->partition) : std::string("null")) + "}";
      }
      texts.push_back(std::move(text));
      jsons.push_back(std::move(json));
    }
  }
  /// Of the disk of entry f; empty (null) for a disk without a source.
  std::string_view text(uint16_t f) const { return pick(texts, f, ""); }
  std::string_view json(uint16_t f) const { return pick(jsons, f, "null"); }

 private:
  std::string_view pick(const std::vector<std::string>& v, uint16_t f,
                        std::string_view none) const {
    const uint16_t d = filedisk(cat, f);
    return d < v.size() ? std::string_view(v[d]) : none;
  }
  /// A host text as a JSON string: its UTF-8 characters, controls as
  /// escapes, a byte that is no UTF-8 as its code page 437 glyph.
  static std::string jsonhost(std::string_view bytes) {
    constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
      const size_t start = i;
      std::optional<char32_t> cp = nextutf8(bytes, i);
      if (!cp) {
        i = start + 1;
        appendglyph(out, static_cast<uint8_t>(bytes[start]), true);
      } else if (*cp == '"' || *cp == '\\') {
        out += '\\';
        out += static_cast<char>(*cp);
      } else if (*cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
        out += "\\u00";
        out += hex[*cp >> 4];
        out += hex[*cp & 15];
      } else {
        out.append(bytes.substr(start, i - start));
      }
    }
    return out + "\"";
  }

  const Catalogue& cat;
  std::vector<std::string> texts, jsons;
};

/// The texts of an entry's size, date and time.
struct NumberTexts {
  char size[10], date[DateTextRoom], time[8];
};

/// The fields of an entry as text in code page 437, in field order; they
/// point into the entry, the catalogue and `numbers`.
std::array<std::string_view, FieldCount> textfields(Catalogue& cat, const Config& cfg,
                                                    const Entry& e, NumberTexts& numbers) {
  std::array<std::string_view, FieldCount> f;
  f[Volume] = e.volume;
  f[Path] = e.path;
  f[Name] = e.name.view();
  if (e.hasFileData()) {
    f[Size] = {numbers.size,
               static_cast<size_t>(std::to_chars(numbers.size, numbers.size + 10, e.size).ptr -
                                   numbers.size)};
    unpackfiledate(cat, e.number);
    f[Date] = {numbers.date, static_cast<size_t>(putdate(numbers.date, cat, cfg) - numbers.date)};
    char* end = puttime(numbers.time, cat.workHours, cat.workMinutes, cat.workSeconds);
    f[Time] = {numbers.time, static_cast<size_t>(end - numbers.time)};
  }
  f[Archive] = e.archive.view();
  if (*e.comment) f[CommentField] = **e.comment;
  if (*e.category) f[CategoryField] = **e.category;
  return f;
}

size_t textbytes(const std::array<std::string_view, FieldCount>& row) {
  size_t n = 0;
  for (std::string_view f : row) n += f.size();
  return n;
}

/// The number of decimal digits of v.
size_t digitsof(uint32_t v) {
  size_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

/// The characters of UTF-8 text.
size_t characters(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void emitcolumns(const std::vector<FoundEntries>& found, const Config& cfg, bool catalogueField,
                 bool sourceField, Writer& w) {
  // The source, where there is one, is the last column.
  // The widths first, then the lines: each byte of a catalogue text shows
  // as one glyph, so a text's bytes are its width. The widths are taken
  // without making the texts: a size has its digits, and a date and a
  // time, every number of them in two digits, have the same width in every
  // entry.
  std::array<size_t, FieldCount> width{};
  size_t catalogueWidth = 0;
  NumberTexts numbers;
  const size_t dateWidth = static_cast<size_t>(
      putdatetext(numbers.date, cfg, 1, 1, 1, DatePadding::Zeros) - numbers.date);
  const size_t timeWidth = sizeof numbers.time;  // hh:mm:ss fills its room
  Entry e;
  for (const FoundEntries& group : found) {
    catalogueWidth = std::max(catalogueWidth, characters(group.name));
    for (uint16_t f : group.entries) {
      setentry(e, *group.cat, f);
      const size_t row[FieldCount] = {e.volume.size(),
                                      e.path.size(),
                                      e.name.length,
                                      e.hasFileData() ? digitsof(e.size) : 0,
                                      e.hasFileData() ? dateWidth : 0,
                                      e.hasFileData() ? timeWidth : 0,
                                      e.archive.length,
                                      *e.comment ? (*e.comment)->size() : 0,
                                      *e.category ? (*e.category)->size() : 0};
      for (size_t k = 0; k < FieldCount; ++k) width[k] = std::max(width[k], row[k]);
    }
  }
  size_t widths = 0;
  for (size_t k = 0; k < FieldCount; ++k) widths += width[k];
  for (const FoundEntries& group : found) {
    const SourceFields sources(*group.cat, sourceField ? group.sources : nullptr);
    for (uint16_t f : group.entries) {
      setentry(e, *group.cat, f);
      std::array<std::string_view, FieldCount> row = textfields(*group.cat, cfg, e, numbers);
      const std::string_view source = sources.text(f);
      w.beginline(widths + (catalogueField ? group.name.size() + catalogueWidth : 0) +
                  source.size());
      if (catalogueField) {
        w.utf8(group.name);
        w.blanks(catalogueWidth - characters(group.name));
      }
      size_t last = 0;
      for (size_t k = 0; k < FieldCount; ++k)
        if (!row[k].empty() || !source.empty()) last = k;
      bool first = !catalogueField;
      for (size_t k = 0; k <= last; ++k) {
        if (width[k] == 0) continue;
        if (!first) w.put(ColumnGap);
        first = false;
        size_t pad = width[k] - row[k].size();
        if (k == Size) w.blanks(pad);
        w.glyphs(row[k]);
        if (k != Size && (k < last || !source.empty())) w.blanks(pad);
      }
      if (!source.empty()) {
        if (!first) w.put(ColumnGap);
        w.utf8(source);
      }
      w.endline("\n");
    }
  }
}

/// One line per entry of its fields, tabs between them; or CSV.
void emitdelimited(const std::vector<FoundEntries>& found, const Config& cfg, bool catalogueField,
                   bool sourceField, Writer& w, bool csv) {
  NumberTexts numbers;
  Entry e;
  for (const FoundEntries& group : found) {
    const SourceFields sources(*group.cat, sourceField ? group.sources : nullptr);
    for (uint16_t f : group.entries) {
      setentry(e, *group.cat, f);
      std::array<std::string_view, FieldCount> row = textfields(*group.cat, cfg, e, numbers);
      w.beginline(textbytes(row) + (catalogueField ? group.name.size() : 0) +
                  sources.text(f).size());
      if (catalogueField) {
        if (csv)
          w.csvfield(group.name, true);
        else
          w.utf8(group.name);
        w.put(csv ? ',' : '\t');
      }
      for (size_t k = 0; k < FieldCount; ++k) {
        if (k > 0) w.put(csv ? ',' : '\t');
        if (csv)
          w.csvfield(row[k]);
        else
          w.glyphs(row[k]);
      }
      if (csv) {
        w.put(',');
        w.put(kindname(e.kind));
      }
      if (sourceField) {
        w.put(csv ? ',' : '\t');
        if (csv)
          w.csvfield(sources.text(f), true);
        else
          w.utf8(sources.text(f));
      }
      w.endline(csv ? "\r\n" : "\n");
    }
  }
}

void emitcsv(const std::vector<FoundEntries>& found, const Config& cfg, bool catalogueField,
             bool sourceField, Writer& w) {
  w.beginline(0);
  if (catalogueField) w.put("catalogue,");
  for (size_t k = 0; k < FieldCount; ++k) {
    if (k > 0) w.put(',');
    w.put(FieldNames[k]);
  }
  // CSV, as JSON, tells what each entry is; the tab-separated lines keep
  // their nine fields.
  w.put(",kind");
  if (sourceField) w.put(",source");
  w.endline("\r\n");
  emitdelimited(found, cfg, catalogueField, sourceField, w, true);
}

void jsontext(Writer& w, const std::optional<std::string>& text) {
  if (text)
    w.jsonstring(*text);
  else
    w.put("null");
}

/// A file's date and time as ISO 8601 local time ("1988-03-27T14:05:08"),
/// the date alone when the time is no time of day; null when the date is
/// no calendar date.
void jsondate(Writer& w, const FileEntry& f) {
  const DateTime t = unpackdatetime(f.date(), f.time());
  if (!calendardate(t.year, t.month, t.day)) {
    w.put("null");
    return;
  }
  w.put('"');
  w.number(static_cast<uint32_t>(t.year));
  w.put('-');
  w.two(static_cast<unsigned>(t.month));
  w.put('-');
  w.two(static_cast<unsigned>(t.day));
  if (daytime(t.hour, t.minute, t.second)) {
    w.put('T');
    w.time(t);
  }
  w.put('"');
}

size_t textsize(const std::optional<std::string>& text) { return text ? text->size() : 0; }

void emitjson(const std::vector<FoundEntries>& found, bool catalogueField, bool sourceField,
              Writer& w) {
  Entry e;
  for (const FoundEntries& group : found) {
    const SourceFields sources(*group.cat, sourceField ? group.sources : nullptr);
    for (uint16_t f : group.entries) {
      Catalogue& cat = *group.cat;
      setentry(e, cat, f);
      w.beginline(e.volume.size() + e.path.size() + e.name.length + e.archive.length +
                  textsize(*e.comment) + textsize(*e.category) + group.name.size() +
                  sources.json(f).size());
      w.put('{');
      if (catalogueField) {
        w.put("\"catalogue\":");
        w.jsonstring(group.name, true);
        w.put(',');
      }
      w.put("\"volume\":");
      w.jsonstring(e.volume);
      w.put(",\"path\":");
      w.jsonstring(e.path);
      w.put(",\"name\":");
      w.jsonstring(e.name.view());
      w.put(",\"size\":");
      if (e.hasFileData()) {
        w.number(e.size);
        w.put(",\"date\":");
        jsondate(w, cat.files[f]);
      } else {
        w.put("null,\"date\":null");
      }
      w.put(",\"archive\":");
      if (e.kind == EntryKind::Member)
        w.jsonstring(e.archive.view());
      else
        w.put("null");
      w.put(",\"comment\":");
      jsontext(w, *e.comment);
      w.put(",\"category\":");
      jsontext(w, *e.category);
      w.put(",\"kind\":\"");
      w.put(kindname(e.kind));
      w.put('"');
      if (sourceField) {
        w.put(",\"source\":");
        w.put(sources.json(f));
      }
      w.endline("}\n");
    }
  }
}

}  // namespace

bool emitentries(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& entries,
                 OutputForm form, Stream& out, const DiskSources* sources) {
  return emitentries({FoundEntries{&cat, entries, {}, sources}}, cfg, form, false, out,
                     sources != nullptr);
}

bool emitentries(const std::vector<FoundEntries>& found, const Config& cfg, OutputForm form,
                 bool catalogueField, Stream& out, bool sourceField) {
  Writer w(out);
  switch (form) {
    case OutputForm::Columns:
      emitcolumns(found, cfg, catalogueField, sourceField, w);
      break;
    case OutputForm::Tabs:
      emitdelimited(found, cfg, catalogueField, sourceField, w, false);
      break;
    case OutputForm::Csv:
      emitcsv(found, cfg, catalogueField, sourceField, w);
      break;
    case OutputForm::Json:
      emitjson(found, catalogueField, sourceField, w);
      break;
  }
  return w.finish();
}

std::string sourcetext(const DiskSource& s) {
  std::string text = s.path;
  if (!s.member.empty()) text += "//" + s.member;
  if (s.partition) text += " (partition " + std::to_string(s.partition) + ")";
  return text;
}

}  // namespace dlr
