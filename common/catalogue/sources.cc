/*
 * Turns records of where each disk came from into tab-separated lines and back, and pairs the
 * lines with a catalogue's disks. On reading, readcataloguesources finds the name through
 * sourcesname and hands the stream to readsources, which gives each line after the header to
 * parsesourceline. The lines then go to matchsources, which compares them with identities built by
 * identityof. On writing, writesources puts out the header and one sourceline per record. Both
 * directions share the Field order, kindword and the escape rules, so a change to one side needs
 * the same change to the other.
 */
#include "common/catalogue/sources.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "common/catalogue/catalogue.h"
#include "common/console/completion.h"
#include "common/platform/replace.h"
#include "common/util/cp437.h"
#include "common/util/hex.h"

namespace dlr {

namespace {

// Must equal the number of enumerators in Field: it sizes the array sourceline fills and is the
// fewest fields parsesourceline accepts.
constexpr size_t FieldCount = 13;
constexpr size_t DigestLength = 64;
/// A line longer than this is damaged: no path and member, escaped, come
/// near it.
constexpr size_t MaxLineLength = 65536;
constexpr std::string_view None = "-";

// Zero-based columns of a line. The order is the file format itself, so moving an enumerator makes
// existing files unreadable.
enum Field {
  DiskField,
  VolumeField,
  IndexedField,
  TotalField,
  FreeField,
  FilesField,
  KindField,
  PathField,
  MemberField,
  PartitionField,
  SizeField,
  ModifiedField,
  DigestField
};

// The whole text must be a number that fits T: "12a", an empty text and "70000" for uint16_t all
// give none. Leading zeros are fine, which dates rely on ("08" is 8), and a minus passes only when
// T is signed.
template <typename T>
std::optional<T> decimal(std::string_view s) {
  T v{};
  if (s.empty() || s[0] == '+') return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Holds for 0 to 99 only: 7 gives "07", but 100 would put ':' in the tens place.
void puttwo(std::string& out, unsigned v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

std::string datetext(uint16_t date) {
  const DateTime t = unpackdatetime(date, 0);
  std::string s = std::to_string(t.year) + "-";
  puttwo(s, static_cast<unsigned>(t.month));
  s += '-';
  puttwo(s, static_cast<unsigned>(t.day));
  return s;
}

// Month and day are limited by their 4 and 5 bits in the packed date, not by the calendar, so that
// odd stored dates, zeros included, survive a round trip. 2024-03-15 packs as 44 << 9 | 3 << 5 |
// 15 = 22639.
std::optional<uint16_t> parsedate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto year = decimal<unsigned>(s.substr(0, 4)), month = decimal<unsigned>(s.substr(5, 2)),
       day = decimal<unsigned>(s.substr(8, 2));
  if (!year || !month || !day || *year < 1980 || *year > 1980 + 127 || *month > 15 || *day > 31)
    return std::nullopt;
  return static_cast<uint16_t>((*year - 1980) << 9 | *month << 5 | *day);
}

// Pads the nanoseconds on the left, so 5000 is written as 000005000; unpadded it would read as a
// larger fraction. The min keeps the subtraction from wrapping when the number has ten digits.
std::string timetext(const SourceTime& t) {
  std::string ns = std::to_string(t.nanoseconds);
  return std::to_string(t.seconds) + "." + std::string(9 - std::min<size_t>(9, ns.size()), '0') +
         ns;
}

// Exactly nine digits must follow the first dot, which also keeps the value within 32 bits.
// Seconds may be negative and the fraction counts forward from them: "-1.500000000" is half a
// second before 1970.
std::optional<SourceTime> parsetime(std::string_view s) {
  size_t dot = s.find('.');
  if (dot == std::string_view::npos || s.size() - dot - 1 != 9) return std::nullopt;
  auto seconds = decimal<int64_t>(s.substr(0, dot));
  auto nanoseconds = decimal<uint32_t>(s.substr(dot + 1));
  if (!seconds || !nanoseconds || s[dot + 1] == '-') return std::nullopt;
  return SourceTime{*seconds, *nanoseconds};
}

// The views point into the caller's line and last only as long as it does. An empty line gives one
// empty field, and a tab at the end adds an empty last field.
std::vector<std::string_view> splitfields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t tab = line.find('\t', start);
    // Without a further tab the count is huge, and substr cuts it to the rest of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

DiskIdentity identityof(const DiskRecord& d) {
  return {d.name, d.block.dateIndexed(), d.block.totalBytes(), d.block.freeBytes(),
          d.block.fileCount()};
}

DiskIdentity identityof(std::string_view volume, const uint8_t* block) {
  DiskBlock b;
  std::copy(block, block + DiskBlockSize, b.bytes.begin());
  return {std::string(volume), b.dateIndexed(), b.totalBytes(), b.freeBytes(), b.fileCount()};
}

std::string_view kindword(SourceKind k) {
  switch (k) {
    case SourceKind::Image:
      return "image";
    case SourceKind::Device:
      return "device";
    case SourceKind::Folder:
      return "folder";
    case SourceKind::Archive:
      return "archive";
  }
  return "";
}

// Searches through kindword so that each word is spelled in one place. A new kind must join this
// list too, or its lines could be written but not read back.
std::optional<SourceKind> kindofword(std::string_view word) {
  for (SourceKind k :
       {SourceKind::Image, SourceKind::Device, SourceKind::Folder, SourceKind::Archive})
    if (kindword(k) == word) return k;
  return std::nullopt;
}

// The result holds no raw tab, LF or CR, so splitting a file into lines and fields needs no
// knowledge of escapes. A lone byte 0x07 becomes \x07.
std::string escapefield(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x80) {
      // Works on a copy of the position, so bytes that form no UTF-8 character leave i in place
      // and the first of them is escaped alone.
      size_t next = i;
      if (nextutf8(bytes, next)) {
        out.append(bytes.substr(i, next - i));
        i = next;
        continue;
      }
    }
    // Advances before the switch because its cases continue straight to the loop head.
    ++i;
    switch (b) {
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      appendhex(out, b);
    }
  }
  return out;
}

std::optional<std::string> unescapefield(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the letter after the backslash; a backslash that ends the text is broken.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x': {
        // A missing digit counts as -1, so text cut short fails the same test as a wrong digit.
        // For \x41 the digits 4 and 1 give 65.
        int hi = i + 1 < text.size() ? hexvalue(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? hexvalue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi << 4 | lo);
        // Leaves i on the second digit; the loop's own step moves past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Nothing is checked here: a relative path, an empty volume name or a digest of another length is
// written as given, and parsesourceline then refuses the line.
std::string sourceline(const DiskSource& s) {
  const DiskIdentity& id = s.identity;
  std::array<std::string, FieldCount> f;
  f[DiskField] = std::to_string(s.disk);
  f[VolumeField] = escapefield(id.volume);
  f[IndexedField] = datetext(id.dateIndexed);
  f[TotalField] = std::to_string(id.totalBytes);
  f[FreeField] = std::to_string(id.freeBytes);
  f[FilesField] = std::to_string(id.fileCount);
  f[KindField] = kindword(s.kind);
  f[PathField] = escapefield(s.path);
  f[MemberField] = escapefield(s.member);
  f[PartitionField] = std::to_string(s.partition);
  f[SizeField] = s.size ? std::to_string(*s.size) : std::string(None);
  f[ModifiedField] = s.modified ? timetext(*s.modified) : std::string(None);
  f[DigestField] = s.digest;
  std::string line;
  for (size_t k = 0; k < FieldCount; ++k) {
    if (k > 0) line += '\t';
    line += f[k];
  }
  return line;
}

// Stops at the first fault and drops what was filled in so far. why must point to a string; it is
// written only on failure.
std::optional<DiskSource> parsesourceline(std::string_view line, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<DiskSource> {
    *why = std::move(text);
    return std::nullopt;
  };
  const std::vector<std::string_view> f = splitfields(line);
  if (f.size() < FieldCount)
    return fail(std::to_string(f.size()) + " fields where " + std::to_string(FieldCount) +
                " are needed");
  DiskSource s;
  auto disk = decimal<uint16_t>(f[DiskField]);
  if (!disk) return fail("no disk number");
  s.disk = *disk;
  auto volume = unescapefield(f[VolumeField]);
  auto path = unescapefield(f[PathField]);
  auto member = unescapefield(f[MemberField]);
  if (!volume || !path || !member) return fail("a broken escape");
  // Measured after unescaping, so \x07 counts as one character.
  if (volume->empty() || volume->size() > VolumeNameLength)
    return fail("no volume name of 1 to 11 characters");
  s.identity.volume = std::move(*volume);
  auto date = parsedate(f[IndexedField]);
  if (!date) return fail("no date indexed");
  s.identity.dateIndexed = *date;
  auto total = decimal<uint32_t>(f[TotalField]), free = decimal<uint32_t>(f[FreeField]);
  auto files = decimal<uint16_t>(f[FilesField]);
  if (!total || !free || !files) return fail("no total and free bytes and file count");
  s.identity.totalBytes = *total;
  s.identity.freeBytes = *free;
  s.identity.fileCount = *files;
  auto kind = kindofword(f[KindField]);
  if (!kind) return fail("an unknown kind of source");
  s.kind = *kind;
  if (path->empty() || (*path)[0] != '/') return fail("no absolute path");
  s.path = std::move(*path);
  s.member = std::move(*member);
  auto partition = decimal<unsigned>(f[PartitionField]);
  if (!partition) return fail("no partition number");
  s.partition = *partition;
  if (f[SizeField] != None) {
    // A malformed number leaves the optional empty, which would look like "-"; the next test keeps
    // the two apart.
    s.size = decimal<uint64_t>(f[SizeField]);
    if (!s.size) return fail("no size");
  }
  if (f[ModifiedField] != None) {
    s.modified = parsetime(f[ModifiedField]);
    if (!s.modified) return fail("no modification time");
  }
  if (f[DigestField].size() != DigestLength) return fail("no SHA-256 digest");
  for (char c : f[DigestField]) {
    if (hexvalue(c) < 0) return fail("no SHA-256 digest");
    // Going through the digit's value gives upper and lower case one spelling, so digests can be
    // compared as strings.
    s.digest += HexDigits[hexvalue(c)];
  }
  return s;
}

// A bad first line or a read error ends the reading with a reason, while a bad later line is only
// listed in out.damaged. On a read error, out keeps the lines taken before it.
std::string readsources(Stream& in, SourcesFile& out) {
  out = SourcesFile();
  std::string line;
  bool toolong = false;
  size_t number = 0;
  // Each line as it ends; a last line without its LF counts too.
  auto take = [&]() -> std::string {
    ++number;
    // Done before the header is compared, so files with CR LF endings are accepted.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line.starts_with("DISKLORE sources ") && line != SourcesHeader)
        return "written by a later version (" + line + ")";
      if (line != SourcesHeader) return "not a sources file";
      // The buffer is shared by all lines; left filled, the header would run into the first disk's
      // line.
      line.clear();
      return {};
    }
    if (toolong) {
      // An empty line is neither read nor listed as damaged, but it has been counted, so later
      // line numbers stay right.
      out.damaged.push_back({number, "longer than " + std::to_string(MaxLineLength) + " bytes"});
    } else if (!line.empty()) {
      std::string why;
      if (std::optional<DiskSource> s = parsesourceline(line, &why))
        out.lines.push_back(std::move(*s));
      else
        out.damaged.push_back({number, why});
    }
    line.clear();
    toolong = false;
    return {};
  };
  for (int c; (c = in.nextbyte()) >= 0;) {
    if (c != '\n') {
      // Bytes past the limit are dropped, which bounds the memory a file without LFs can take; the
      // flag remembers that the line is incomplete.
      if (line.size() < MaxLineLength)
        line += static_cast<char>(c);
      else
        toolong = true;
      continue;
    }
    if (std::string e = take(); !e.empty()) return e;
  }
  // A negative byte means the end or an error. This comes before the last line is taken, so a line
  // cut off by an error is not parsed.
  if (in.error()) return "read error";
  // The test for number == 0 sends an empty file through the header check, which reports it as no
  // sources file.
  if (!line.empty() || toolong || number == 0)
    if (std::string e = take(); !e.empty()) return e;
  return {};
}

// Does not close the stream, and after a false return part of the text may already be written.
bool writesources(const std::vector<DiskSource>& sources, Stream& out) {
  if (!out.puttext(SourcesHeader) || !out.putbyte('\n')) return false;
  for (const DiskSource& s : sources)
    if (!out.puttext(sourceline(s)) || !out.putbyte('\n')) return false;
  return !out.error();
}

std::vector<std::optional<DiskSource>> matchsources(const std::vector<DiskIdentity>& disks,
                                                    const std::vector<DiskSource>& lines) {
  // Disks and lines by identity; within a group the numbers decide.
  auto key = [](const DiskIdentity& id) {
    // The NULs keep neighbouring numbers apart: 12 and 3 must not give the same key as 1 and 23.
    return id.volume + '\0' + std::to_string(id.dateIndexed) + '\0' +
           std::to_string(id.totalBytes) + '\0' + std::to_string(id.freeBytes) + '\0' +
           std::to_string(id.fileCount);
  };
  struct Group {
    std::vector<size_t> disks, lines;
  };
  std::map<std::string, Group> groups;
  // Only disks create groups; a line whose identity fits no disk finds none and is dropped.
  for (size_t d = 0; d < disks.size(); ++d) groups[key(disks[d])].disks.push_back(d);
  for (size_t k = 0; k < lines.size(); ++k)
    if (auto it = groups.find(key(lines[k].identity)); it != groups.end())
      it->second.lines.push_back(k);

  std::vector<std::optional<DiskSource>> found(disks.size());
  for (const auto& group : groups) {
    const Group& g = group.second;
    if (g.lines.empty()) continue;
    auto innumbers = [&](size_t k) {
      return std::find(g.disks.begin(), g.disks.end(), lines[k].disk) != g.disks.end();
    };
    // One disk of its kind: its line by number, else the only line there
    // is. Several alike: by number, unless a line's number is not one of
    // theirs, which says the disks moved and no line can be told apart.
    if (g.disks.size() == 1 && g.lines.size() == 1) {
      // The number is not compared here: if disk 3 is the only match for a line that says 7, it
      // gets that line.
      found[g.disks[0]] = lines[g.lines[0]];
      continue;
    }
    if (g.disks.size() > 1 && !std::all_of(g.lines.begin(), g.lines.end(), innumbers)) continue;
    // The number comes from the file and may lie past the end of found, so innumbers must be
    // tested before it is used as an index. Of several lines with one number the first wins.
    for (size_t k : g.lines)
      if (innumbers(k) && !found[lines[k].disk]) found[lines[k].disk] = lines[k];
  }
  for (size_t d = 0; d < found.size(); ++d)
    if (found[d]) found[d]->disk = static_cast<uint16_t>(d);
  return found;
}

std::optional<std::string> sourcesname(Files& files, const std::string& name) {
  const std::optional<std::string> linked = linkedfile(files, name);
  const std::string& file = linked ? *linked : name;
  PathParts p = splitpath(file);
  // The last extension only, so that A.2024.DIR and A.2025.DIR keep
  // sources files of their own.
  std::string base = p.name, ext = p.extension;
  // For an extension of ".2024.DIR" the base gains ".2024" and ".DIR" remains, which gives
  // A.2024.SRC.
  if (size_t dot = ext.rfind('.'); dot != std::string::npos) {
    base += ext.substr(0, dot);
    ext = ext.substr(dot);
  }
  // Compared in upper case so that ".src" is refused too: the name made below could otherwise be
  // that of the catalogue itself.
  std::string upper = ext;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == SourcesExtension) return std::nullopt;
  return p.drive + p.directory + base + std::string(SourcesExtension);
}

namespace {

// Whether the sources file (named, when it can be) is there.
bool sourcesthere(Files& files, const std::optional<std::string>& name) {
  // A folder of that name counts as there, so readcataloguesources reports it as unreadable
  // instead of absent.
  if (!name) return false;
  std::optional<std::string> host = files.hostpath(*name);
  return host && files.pathstatus(*host).exists;
}

}  // namespace

bool hassources(Files& files, const std::string& name) {
  return sourcesthere(files, sourcesname(files, name));
}

CatalogueSources readcataloguesources(Files& files, const std::string& name) {
  CatalogueSources found;
  std::optional<std::string> sources = sourcesname(files, name);
  if (!sourcesthere(files, sources)) {
    // The name is given even when there is no such file, so a caller can tell where it would be.
    if (sources) found.name = *sources;
    return found;
  }
  found.name = *sources;
  std::optional<std::string> host = files.hostpath(found.name);
  // Set before the file is opened so that each failure below returns with it; only an empty reason
  // from readsources turns it into Read.
  found.state = CatalogueSources::State::Unreadable;
  std::unique_ptr<Stream> in = files.open(found.name, OpenMode::ReadBinary);
  if (!in) {
    found.why =
        files.pathstatus(*host).directory ? "a folder, not a sources file" : "cannot be read";
    return found;
  }
  found.why = readsources(*in, found.file);
  in->close();
  if (found.why.empty()) found.state = CatalogueSources::State::Read;
  return found;
}

}  // namespace dlr
