// The description reader of the fixture writer.
#include "tools/fixture.h"

#include <cctype>
#include <charconv>
#include <map>

#include "common/catalogue/records.h"
#include "common/util/hex.h"

namespace dlr {

namespace {

using Token = DescriptionWord;

/// A disk, subdirectory or file reference that waits for every label.
struct Reference {
  // The kind picks both the list that index points into (files, or subdirs for SubdirDisk) and the
  // labels that text is looked up in.
  enum Kind { FileDisk, FileDir, FileMember, SubdirDisk } kind;
  size_t index;
  std::string text;
  int line;
};

// State shared by the statement functions while a description is read. Entries go straight into
// out, while references to other entries collect in refs and are settled by parsedescription after
// the last line, so a statement may name something described further down.
struct Reader {
  Reader(FixtureDescription* o, std::string* e) : out(o), error(e) {}

  FixtureDescription* out;
  std::string* error;
  int line = 0;
  std::map<std::string, size_t> diskLabels, subdirLabels, fileLabels;
  std::vector<Reference> refs;

  // Returns false so that callers can write "return r.fail(...)" or "parse(...) || r.fail(what)".
  // The line is the one being read or, during resolve, the one the reference came from.
  bool fail(const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
};

// For the functions that know no line number: they leave the bare message in what, and a wrapper
// taking a Reader adds the line through Reader::fail.
bool fail(std::string* what, const std::string& text) {
  *what = text;
  return false;
}

/// Reads a quoted string starting after its opening quote; advances pos past
/// the closing quote.
bool readquoted(std::string_view s, size_t* pos, std::string* value, std::string* what) {
  // Works on a copy of the position, so *pos moves only on success; value may already hold part of
  // the string when the read fails.
  size_t i = *pos;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') {
      value->push_back(c);
      continue;
    }
    // A backslash as the last character of the line has nothing to escape, so the loop ends and
    // the string is reported as unterminated.
    if (i >= s.size()) break;
    char e = s[i++];
    switch (e) {
      case '\\':
        value->push_back('\\');
        break;
      case '"':
        value->push_back('"');
        break;
      case 'n':
        value->push_back('\n');
        break;
      case 'r':
        value->push_back('\r');
        break;
      case 't':
        value->push_back('\t');
        break;
      case '0':
        value->push_back('\0');
        break;
      case 'x': {
        // Exactly two digits are taken, so \x41B gives the byte 0x41 and then a plain B. The
        // bounds are tested first because the line may end inside the escape.
        const int hi = i < s.size() ? hexvalue(s[i]) : -1;
        const int lo = i + 1 < s.size() ? hexvalue(s[i + 1]) : -1;
        if (hi < 0 || lo < 0) return fail(what, "\\x needs two hex digits");
        value->push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return fail(what, std::string("unknown escape \\") + e);
    }
  }
  if (i >= s.size()) return fail(what, "unterminated string");
  *pos = i + 1;
  return true;
}

}  // namespace

bool splitdescriptionline(std::string_view s, std::vector<DescriptionWord>* tokens,
                          std::string* what) {
  // Each round skips blanks and reads one token. A carriage return counts as a blank, so lines
  // ending in CR LF read the same as those ending in LF.
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    // A # starts a comment only where a token would start; in A#B it is part of the word.
    if (i >= s.size() || s[i] == '#') return true;
    Token t;
    // Looks ahead for a key: letters, digits or underscores directly followed by =. Thus size=100
    // gives key "size" and value "100", while \GAMES has no key and is taken whole. A value that
    // itself looks like key=value can be passed as a plain one by quoting it, since the quote
    // stops this scan at once.
    size_t k = i;
    while (k < s.size() && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_')) ++k;
    if (k > i && k < s.size() && s[k] == '=') {
      t.key.assign(s.substr(i, k - i));
      i = k + 1;
    }
    if (i < s.size() && s[i] == '"') {
      ++i;
      if (!readquoted(s, &i, &t.value, what)) return false;
      // Without this check "A"B would silently become two tokens.
      if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
        return fail(what, "text after a closing quote");
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') t.value.push_back(s[i++]);
    }
    tokens->push_back(std::move(t));
  }
}

bool descriptionnumber(const DescriptionWord& t, uint64_t max, uint64_t* v, std::string* what) {
  std::string_view s = t.value;
  int base = 10;
  // The size test leaves a bare "0x" to the decimal branch, where parsing stops at the x and the
  // value is refused. A leading zero alone does not change the base: 010 is ten.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto res = std::from_chars(s.data(), s.data() + s.size(), *v, base);
  // from_chars stops quietly at the first character it cannot use, so the end pointer must be
  // compared too, or 12AB would pass as 12. A value beyond 64 bits also fails here, before the
  // test against max.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
    return fail(what, "not a number: " + t.value);
  if (*v > max) return fail(what, "number too large: " + t.value);
  return true;
}

namespace {

// Joins the line-free parser to the Reader: when parsing fails, r.fail stores the message with its
// line and supplies the false result. tokenize, date and timeofday work the same way.
bool number(Reader& r, const Token& t, uint64_t max, uint64_t* v) {
  std::string what;
  return descriptionnumber(t, max, v, &what) || r.fail(what);
}

bool word16(Reader& r, const Token& t, uint16_t* v) {
  uint64_t n;
  if (!number(r, t, 0xFFFF, &n)) return false;
  *v = static_cast<uint16_t>(n);
  return true;
}

bool word32(Reader& r, const Token& t, uint32_t* v) {
  uint64_t n;
  if (!number(r, t, 0xFFFFFFFF, &n)) return false;
  *v = static_cast<uint32_t>(n);
  return true;
}

/// One character, or the byte a number of two or more digits gives.
bool character(Reader& r, const Token& t, uint8_t* v) {
  // A single character stands for itself even when it is a digit: 5 gives the byte 0x35, whereas
  // 05 gives 5 and 0x41 gives the letter A. An empty value goes on to number and fails there.
  if (t.value.size() == 1) {
    *v = static_cast<uint8_t>(t.value[0]);
    return true;
  }
  uint64_t n;
  if (!number(r, t, 0xFF, &n)) return false;
  *v = static_cast<uint8_t>(n);
  return true;
}

/// Three numbers separated by sep, each below 100.
bool triple(const Token& t, char sep, int v[3], std::string* what) {
  std::string_view s = t.value;
  for (int k = 0; k < 3; ++k) {
    // The last part takes all that is left, so a surplus separator ends up inside it and is
    // refused: in 1/2/3/4 the third part is "3/4", longer than two characters.
    size_t end = k < 2 ? s.find(sep) : s.size();
    if (end == std::string_view::npos) return fail(what, "badly formed value: " + t.value);
    std::string_view part = s.substr(0, end);
    auto res = std::from_chars(part.data(), part.data() + part.size(), v[k]);
    if (part.empty() || part.size() > 2 || res.ec != std::errc() ||
        res.ptr != part.data() + part.size())
      return fail(what, "badly formed value: " + t.value);
    s.remove_prefix(k < 2 ? end + 1 : end);
  }
  return true;
}

}  // namespace

bool descriptiondate(const DescriptionWord& t, uint16_t* v, std::string* what) {
  // A value without a slash is taken as the packed 16-bit word itself, so a fixture can hold words
  // that no calendar date gives.
  if (t.value.find('/') == std::string::npos) return descriptionword16(t, v, what);
  int mdy[3];
  if (!triple(t, '/', mdy, what)) return false;
  // Days up to 31 pass in every month; the month's own length is not looked at.
  if (mdy[0] < 1 || mdy[0] > 12 || mdy[1] < 1 || mdy[1] > 31)
    return fail(what, "no such date: " + t.value);
  // Packs a DOS date: years since 1980 from bit 9, month from bit 5, day below. Two-digit years
  // from 80 are 19xx and the others 20xx, so 88 becomes 8 and 05 becomes 25. For 03/27/88 the word
  // is 8 * 512 + 3 * 32 + 27 = 4219.
  int years = mdy[2] < 80 ? mdy[2] + 20 : mdy[2] - 80;
  *v = static_cast<uint16_t>(years << 9 | mdy[0] << 5 | mdy[1]);
  return true;
}

// Packs a DOS time: hours from bit 11, minutes from bit 5, then seconds halved to fit five bits,
// so an odd second is rounded down. 14:05:10 gives 14 * 2048 + 5 * 32 + 5 = 28837. A value without
// a colon is the packed word itself.
bool descriptiontime(const DescriptionWord& t, uint16_t* v, std::string* what) {
  if (t.value.find(':') == std::string::npos) return descriptionword16(t, v, what);
  int hms[3];
  if (!triple(t, ':', hms, what)) return false;
  if (hms[0] > 23 || hms[1] > 59 || hms[2] > 59) return fail(what, "no such time: " + t.value);
  *v = static_cast<uint16_t>(hms[0] << 11 | hms[1] << 5 | hms[2] / 2);
  return true;
}

bool descriptionword16(const DescriptionWord& t, uint16_t* v, std::string* what) {
  uint64_t n;
  if (!descriptionnumber(t, 0xFFFF, &n, what)) return false;
  *v = static_cast<uint16_t>(n);
  return true;
}

namespace {

bool tokenize(Reader& r, std::string_view s, std::vector<Token>* tokens) {
  std::string what;
  return splitdescriptionline(s, tokens, &what) || r.fail(what);
}

bool date(Reader& r, const Token& t, uint16_t* v) {
  std::string what;
  return descriptiondate(t, v, &what) || r.fail(what);
}

bool timeofday(Reader& r, const Token& t, uint16_t* v) {
  std::string what;
  return descriptiontime(t, v, &what) || r.fail(what);
}

// Each kind of entry has its own map, so a disk and a file may share a label; only a repeat within
// one kind fails, because emplace does not replace an existing key.
bool label(Reader& r, std::map<std::string, size_t>& labels, const std::string& name,
           size_t index) {
  if (!labels.emplace(name, index).second) return r.fail("label used twice: " + name);
  return true;
}

// The index of the latest disk statement, which subdirectories and files belong to unless disk=
// says otherwise; 0 while no disk has been described.
uint16_t currentdisk(const Reader& r) {
  return r.out->disks.empty() ? 0 : static_cast<uint16_t>(r.out->disks.size() - 1);
}

bool diskstatement(Reader& r, const std::vector<Token>& args) {
  FixtureDisk d;
  std::optional<std::string> name;
  bool raw = false;
  for (const Token& t : args) {
    // Tested before the name, so the bare word raw is the flag wherever it stands and does not
    // serve as a volume name.
    if (t.key.empty() && t.value == "raw")
      raw = true;
    else if (t.key.empty() && !name)
      name = t.value;
    else if (t.key == "total") {
      if (!word32(r, t, &d.totalBytes)) return false;
    } else if (t.key == "free") {
      if (!word32(r, t, &d.freeBytes)) return false;
    } else if (t.key == "files") {
      uint16_t n;
      if (!word16(r, t, &n)) return false;
      d.fileCount = n;
    } else if (t.key == "subdirs") {
      uint16_t n;
      if (!word16(r, t, &n)) return false;
      d.subdirCount = n;
    } else if (t.key == "date") {
      if (!date(r, t, &d.dateIndexed)) return false;
    } else if (t.key == "boot") {
      if (!character(r, t, &d.bootable)) return false;
    } else if (t.key == "label") {
      // The disk is pushed only at the end, so the present size of the list is the index it will
      // get. An error in between ends the whole parse, so no label is left pointing at a missing
      // disk.
      if (!label(r, r.diskLabels, t.value, r.out->disks.size())) return false;
    } else
      return r.fail("disk does not take " + (t.key.empty() ? t.value : t.key + "="));
  }
  if (!name) return r.fail("disk needs a volume name");
  if (!raw && name->size() > VolumeNameLength)
    return r.fail("volume name longer than 11: " + *name);
  d.name = *name;
  // Pads with spaces to the fixed width: SAMPLE gets five of them. A raw name keeps its bytes and
  // length as given. resolve strips the padding again when it compares names.
  if (!raw) d.name.resize(VolumeNameLength, ' ');
  r.out->disks.push_back(std::move(d));
  return true;
}

bool subdirstatement(Reader& r, const std::vector<Token>& args, bool root) {
  FixtureSubdir s;
  s.disk = root ? 0 : currentdisk(r);
  std::optional<std::string> path;
  // root rewrites entry 0 in place, while subdir appends. The index is settled before the settings
  // are read because label= and disk= record it.
  size_t index = root ? 0 : r.out->subdirs.size();
  for (const Token& t : args) {
    if (t.key.empty() && !path)
      path = t.value;
    else if (t.key == "disk")
      r.refs.push_back({Reference::SubdirDisk, index, t.value, r.line});
    else if (t.key == "label") {
      if (!label(r, r.subdirLabels, t.value, index)) return false;
    } else
      return r.fail("subdir does not take " + (t.key.empty() ? t.value : t.key + "="));
  }
  if (!path) return r.fail("subdir needs a path");
  s.path = *path;
  if (root)
    r.out->subdirs[0] = s;
  else
    r.out->subdirs.push_back(s);
  return true;
}

enum class FileKind { File, DiskComment, DirComment };

bool filestatement(Reader& r, const std::vector<Token>& args, FileKind kind) {
  FixtureFile f;
  f.disk = currentdisk(r);
  size_t index = r.out->files.size();
  // Counts the values without a key, whose meaning depends on the kind: a file takes its name, a
  // diskcomment its comment, a dircomment its directory and then its comment. One value more than
  // that is an error.
  size_t positional = 0;
  bool parentGiven = false;
  for (const Token& t : args) {
    if (t.key.empty()) {
      ++positional;
      if (kind == FileKind::File && positional == 1) {
        // Splits at the first dot, so A.B.C is name A with extension B.C. Without a dot, find
        // gives npos, substr takes the whole value and the extension stays empty.
        size_t dot = t.value.find('.');
        f.name = t.value.substr(0, dot);
        if (dot != std::string::npos) f.ext = t.value.substr(dot + 1);
        if (f.name.empty())
          return r.fail("file needs a name (diskcomment and dircomment have none)");
      } else if (kind == FileKind::DirComment && positional == 1) {
        r.refs.push_back({Reference::FileDir, index, t.value, r.line});
      } else if (kind != FileKind::File && positional == (kind == FileKind::DirComment ? 2u : 1u)) {
        f.comment = t.value;
      } else {
        return r.fail("unexpected value: " + t.value);
      }
    } else if (t.key == "disk") {
      r.refs.push_back({Reference::FileDisk, index, t.value, r.line});
    } else if ((t.key == "dir" || t.key == "member") && kind == FileKind::File) {
      // Both settings end up in the one parent field, so a file can have only one of them.
      if (parentGiven) return r.fail("dir= and member= exclude each other");
      parentGiven = true;
      r.refs.push_back(
          {t.key == "dir" ? Reference::FileDir : Reference::FileMember, index, t.value, r.line});
    } else if (t.key == "date") {
      if (!date(r, t, &f.date)) return false;
    } else if (t.key == "time") {
      if (!timeofday(r, t, &f.time)) return false;
    } else if (t.key == "size") {
      if (!word32(r, t, &f.size)) return false;
    } else if (t.key == "comment")
      f.comment = t.value;
    else if (t.key == "category")
      f.category = t.value;
    else if (t.key == "commentflag") {
      uint8_t c;
      if (!character(r, t, &c)) return false;
      f.commentFlag = c;
    } else if (t.key == "categoryflag") {
      uint8_t c;
      if (!character(r, t, &c)) return false;
      f.categoryFlag = c;
    } else if (t.key == "nametail")
      f.nameTail = t.value;
    else if (t.key == "exttail")
      f.extTail = t.value;
    else if (t.key == "label") {
      if (!label(r, r.fileLabels, t.value, index)) return false;
    } else
      return r.fail("file does not take " + t.key + "=");
  }
  if (kind == FileKind::File && positional == 0) return r.fail("file needs a name");
  if (kind == FileKind::DirComment && positional == 0)
    return r.fail("dircomment needs a subdirectory");
  // One byte is counted besides the name and its tail, so a name of 8 characters leaves no room
  // for a tail, and one of 5 leaves 3 bytes. The extension below follows the same rule within 4.
  if (f.name.size() + 1 + f.nameTail.size() > FileNameField)
    return r.fail("name and tail exceed 9 bytes");
  if (f.ext.size() + 1 + f.extTail.size() > FileExtField)
    return r.fail("extension and tail exceed 4 bytes");
  r.out->files.push_back(std::move(f));
  return true;
}

bool headerstatement(Reader& r, const std::vector<Token>& args) {
  for (const Token& t : args) {
    uint16_t n;
    // A bad number also ends up with this message, which replaces the one word16 has just stored.
    if (t.key.empty() || !word16(r, t, &n)) return r.fail("header takes disks=, subdirs=, files=");
    if (t.key == "disks")
      r.out->numDisks = n;
    else if (t.key == "subdirs")
      r.out->numSubdirs = n;
    else if (t.key == "files")
      r.out->numFiles = n;
    else
      return r.fail("header does not take " + t.key + "=");
  }
  return true;
}

bool truncatestatement(Reader& r, const std::vector<Token>& args) {
  for (const Token& t : args) {
    uint64_t n;
    if (!number(r, t, UINT32_MAX, &n)) return false;
    if (t.key.empty())
      r.out->truncateAt = n;
    else if (t.key == "file")
      r.out->truncateFile = n;
    else if (t.key == "offset")
      r.out->truncateOffset = n;
    else
      return r.fail("truncate does not take " + t.key + "=");
  }
  // Equal flags mean that both forms were given or neither, so offset= alone fails as well. The
  // values live in the description, so a second truncate statement of the other form fails here
  // too.
  if (r.out->truncateAt.has_value() == r.out->truncateFile.has_value())
    return r.fail("truncate takes a byte offset or file=K");
  return true;
}

/// One positional value and nothing else.
bool single(Reader& r, const std::vector<Token>& args, std::string* v) {
  // The value itself may be empty: a quoted empty string is still one token.
  if (args.size() != 1 || !args[0].key.empty()) return r.fail("expects one value");
  *v = args[0].value;
  return true;
}

// Expects at least one token; parsedescription skips blank and comment lines before calling it.
// nofinallf with an argument falls through to the unknown statement message.
bool statement(Reader& r, const std::vector<Token>& tokens) {
  const std::string& kw = tokens[0].value;
  std::vector<Token> args(tokens.begin() + 1, tokens.end());
  if (!tokens[0].key.empty()) return r.fail("a statement starts with a keyword");
  if (kw == "magic") return single(r, args, &r.out->magic);
  if (kw == "version") return single(r, args, &r.out->version);
  if (kw == "disk") return diskstatement(r, args);
  if (kw == "root") return subdirstatement(r, args, true);
  if (kw == "subdir") return subdirstatement(r, args, false);
  if (kw == "file") return filestatement(r, args, FileKind::File);
  if (kw == "diskcomment") return filestatement(r, args, FileKind::DiskComment);
  if (kw == "dircomment") return filestatement(r, args, FileKind::DirComment);
  if (kw == "header") return headerstatement(r, args);
  if (kw == "truncate") return truncatestatement(r, args);
  if (kw == "trailer") return single(r, args, &r.out->trailer);
  if (kw == "nofinallf" && args.empty()) {
    r.out->dropFinalLineFeed = true;
    return true;
  }
  return r.fail("unknown statement: " + kw);
}

/// A number, a label, or (for disks) a volume name without its padding, or
/// (for subdirectories) the path of one on the given disk.
bool resolve(Reader& r, const Reference& ref, uint16_t disk, uint16_t* v) {
  // The lines have all been read by now, so the line of the reference is put back for any message.
  r.line = ref.line;
  const std::map<std::string, size_t>& labels = ref.kind == Reference::FileDir      ? r.subdirLabels
                                                : ref.kind == Reference::FileMember ? r.fileLabels
                                                                                    : r.diskLabels;
  // Labels come first, ahead of names and numbers: a disk labelled 2 is found by that label even
  // if it is not at index 2.
  auto it = labels.find(ref.text);
  if (it != labels.end()) {
    *v = static_cast<uint16_t>(it->second);
    return true;
  }
  if (ref.kind == Reference::FileDisk || ref.kind == Reference::SubdirDisk) {
    // The first disk of a matching name wins, so disks that share a name need labels to be told
    // apart.
    for (size_t k = 0; k < r.out->disks.size(); ++k) {
      std::string name = r.out->disks[k].name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name == ref.text) {
        *v = static_cast<uint16_t>(k);
        return true;
      }
    }
  }
  if (ref.kind == Reference::FileDir) {
    // Starts at 1, so entry 0, the root, is not found by its path; a label or the number 0 reaches
    // it. The disk must match because the same path may occur on several disks.
    for (size_t k = 1; k < r.out->subdirs.size(); ++k) {
      if (r.out->subdirs[k].path == ref.text && r.out->subdirs[k].disk == disk) {
        *v = static_cast<uint16_t>(k);
        return true;
      }
    }
  }
  // A last resort, so that names starting with a digit are tried as names first. The number is
  // used as the index as written, up to 65535.
  if (!ref.text.empty() && std::isdigit(static_cast<unsigned char>(ref.text[0])))
    return word16(r, Token{"", ref.text}, v);
  return r.fail("nothing is called " + ref.text);
}

}  // namespace

// Reads the text line by line into out, then settles the references. The first error ends the
// work, leaving out partly filled. The description is cleared at the start, so nothing of an
// earlier one remains.
bool parsedescription(std::string_view text, FixtureDescription* out, std::string* error) {
  *out = FixtureDescription();
  Reader r(out, error);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view linetext = text.substr(0, end);
    // The last line may lack its line feed: find then gives npos, and the rest of the text is
    // consumed.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++r.line;
    std::vector<Token> tokens;
    if (!tokenize(r, linetext, &tokens)) return false;
    if (!tokens.empty() && !statement(r, tokens)) return false;
  }
  // Disks before directories, so that dir= paths are looked up on the right disk.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Reference& ref : r.refs) {
      bool diskref = ref.kind == Reference::FileDisk || ref.kind == Reference::SubdirDisk;
      // Pass 0 takes the disk references and pass 1 the others.
      if (diskref != (pass == 0)) continue;
      uint16_t v;
      if (ref.kind == Reference::SubdirDisk) {
        if (!resolve(r, ref, 0, &v)) return false;
        // References hold indexes and not pointers because the lists were still growing, and could
        // move, when they were recorded.
        out->subdirs[ref.index].disk = v;
        continue;
      }
      FixtureFile& f = out->files[ref.index];
      // The flag shares the field with the disk number, so it is masked off before the number is
      // compared with those of the subdirectories.
      if (!resolve(r, ref, f.disk & ~ArcMemberFlag, &v)) return false;
      if (ref.kind == Reference::FileDisk) {
        f.disk = static_cast<uint16_t>((f.disk & ArcMemberFlag) | v);
      } else if (ref.kind == Reference::FileMember) {
        // With the flag set, parent is an index into files, that of the archive; without it, an
        // index into subdirs. A member of file 5 on disk 2 gets disk 2 plus the flag, and parent
        // 5.
        f.disk |= ArcMemberFlag;
        f.parent = v;
      } else {
        f.parent = v;
      }
    }
  }
  return true;
}

}  // namespace dlr
