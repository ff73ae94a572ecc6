#include "common/disks/shortnames.h"

#include <cstdint>
#include <optional>

#include "common/util/cp437.h"

namespace dlr {

namespace {

constexpr size_t BaseLength = 8, ExtLength = 3, VolumeLength = 11;

// One character of a host name in DOS form: a code page 437 byte, upper
// case, or "_" for one the code page lacks (lossy).
struct Unit {
  uint8_t byte;
  bool lossy;
};

// The upper case of a Latin-1 letter (the ones code page 437 may have).
char32_t upperof(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 'a' + 'A';
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  return cp;
}

// The next code point of UTF-8 text at i; none (one byte consumed) for a
// byte that does not begin a well-formed character.
std::optional<char32_t> decode(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int more = -1;
  if (b >= 0xC2 && b <= 0xDF) more = 1;
  if (b >= 0xE0 && b <= 0xEF) more = 2;
  if (b >= 0xF0 && b <= 0xF4) more = 3;
  if (more < 0 || i + more > s.size()) return std::nullopt;
  char32_t cp = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    const auto c = static_cast<uint8_t>(s[i + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  i += more;
  return cp;
}

std::vector<Unit> unitsof(std::string_view name) {
  std::vector<Unit> out;
  for (size_t i = 0; i < name.size();) {
    std::optional<char32_t> cp = decode(name, i);
    if (!cp) {
      out.push_back({'_', true});
      continue;
    }
    char32_t up = upperof(*cp);
    if (up < 0x80) {
      out.push_back({static_cast<uint8_t>(up), false});
      continue;
    }
    // A non-ASCII character: its upper case when the code page has it,
    // else itself; never one of the code page's control glyphs.
    std::optional<uint8_t> b = cp437byte(up);
    if (!b || *b < 0x80) b = cp437byte(*cp);
    if (b && *b >= 0x80)
      out.push_back({*b, false});
    else
      out.push_back({'_', true});
  }
  return out;
}

bool allowedinname(uint8_t c) {
  if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (char k : std::string_view("$%'-_@~`!(){}^#&"))
    if (c == static_cast<uint8_t>(k)) return true;
  return false;
}

bool allowedinlabel(uint8_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  for (char k : std::string_view("*?/\\|.,;:+=<>[]\""))
    if (c == static_cast<uint8_t>(k)) return false;
  return true;
}

// The DOS name the units already are but for case.
std::optional<ShortName> dosnameof(const std::vector<Unit>& units) {
  ShortName s;
  bool dot = false;
  for (const Unit& u : units) {
    if (u.lossy) return std::nullopt;
    if (u.byte == '.') {
      if (dot) return std::nullopt;
      dot = true;
      continue;
    }
    if (!allowedinname(u.byte)) return std::nullopt;
    (dot ? s.ext : s.name).push_back(static_cast<char>(u.byte));
  }
  if (s.name.empty() || s.name.size() > BaseLength || s.ext.size() > ExtLength ||
      (dot && s.ext.empty()))
    return std::nullopt;
  return s;
}

// Basis name and extension of units that are no DOS name.
ShortName basisofunits(const std::vector<Unit>& units) {
  std::vector<uint8_t> kept;
  for (const Unit& u : units) {
    if (u.byte == ' ') continue;
    if (u.byte == '.' && kept.empty()) continue;  // leading dots
    kept.push_back(u.lossy || (u.byte != '.' && !allowedinname(u.byte)) ? '_' : u.byte);
  }
  size_t lastdot = kept.size();
  for (size_t i = kept.size(); i-- > 0;)
    if (kept[i] == '.') {
      lastdot = i;
      break;
    }
  ShortName s;
  for (size_t i = 0; i < lastdot; ++i)
    if (kept[i] != '.') s.name.push_back(static_cast<char>(kept[i]));
  for (size_t i = lastdot + 1; i < kept.size() && s.ext.size() < ExtLength; ++i)
    s.ext.push_back(static_cast<char>(kept[i]));
  if (s.name.empty()) s.name = "_";
  return s;
}

std::string keyof(const ShortName& s) { return s.name + "." + s.ext; }

// The tails of one length: ~1 to ~9, ~10 to ~99, ... ~1000000 to ~9999999.
constexpr uint32_t FirstTail = 1, LastTail = 9999999;

}  // namespace

std::optional<ShortName> asdosname(std::string_view name) { return dosnameof(unitsof(name)); }

ShortName basisof(std::string_view name) { return basisofunits(unitsof(name)); }

bool ShortNameTable::claim(const ShortName& s) { return taken.insert(keyof(s)).second; }

ShortName ShortNameTable::withtail(const ShortName& basis) {
  // A tail of k digits leaves 7 - k characters of the base: every name of
  // one cut and extension tries the tails of that length in turn, and the
  // ones before the kept number are taken already.
  ShortName s;
  for (uint32_t low = FirstTail, high = 9; low <= LastTail; low = high + 1, high = high * 10 + 9) {
    const size_t digits = std::to_string(low).size();
    const std::string base = basis.name.substr(0, BaseLength - 1 - digits);
    const std::string stem = std::to_string(digits) + base + "." + basis.ext;
    uint32_t& next = nexttail.try_emplace(stem, low).first->second;
    for (; next <= high; ++next) {
      s = {base + "~" + std::to_string(next), basis.ext};
      if (claim(s)) {
        ++next;
        return s;
      }
    }
  }
  return s;
}

std::vector<ShortName> shortnames(const std::vector<std::string>& names) {
  std::vector<ShortName> out(names.size());
  std::vector<bool> done(names.size(), false);
  ShortNameTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    std::optional<ShortName> s = asdosname(names[i]);
    if (s && table.claim(*s)) {
      out[i] = *s;
      done[i] = true;
    }
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (!done[i]) out[i] = table.withtail(basisof(names[i]));
  return out;
}

std::string whole(const ShortName& s) { return s.ext.empty() ? s.name : s.name + "." + s.ext; }

std::string labelform(std::string_view name) {
  std::string out;
  for (const Unit& u : unitsof(name))
    out.push_back(u.lossy || !allowedinlabel(u.byte) ? '_' : static_cast<char>(u.byte));
  return out;
}

std::string volumenamefor(std::string_view name) { return labelform(name).substr(0, VolumeLength); }

}  // namespace dlr
