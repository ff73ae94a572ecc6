/*
 * Translates between code page 437 bytes, Unicode code points, UTF-8 and 7-bit look-alikes. The
 * glyph tables serve both directions, since the reverse lookup searches through cp437glyph itself.
 * nextutf8 is the strict decoder under both text converters: it leaves the index alone on failure,
 * and each converter then decides how far to skip. cp437fromutf8 skips a whole broken sequence,
 * appendterminaltext a single byte.
 */
#include "common/util/cp437.h"

#include <array>
#include <string_view>

namespace dlr {

namespace {

// Glyphs of the control bytes 0x00-0x1F as the PC's character generator
// draws them.
constexpr std::array<char32_t, 32> lowglyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t houseglyph = 0x2302;  // byte 0x7F

// What a terminal without UTF-8 shows for bytes 0x80-0xFF: accented
// letters bare, lines as + - |, blocks and shades as #, the no-break space
// blank, any other symbol ?.
constexpr std::string_view highascii =
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOU????f"   // 0x90
    "aiounNao????????"   // 0xA0
    "###|++++++|+++++"   // 0xB0
    "++++-++++++++-++"   // 0xC0
    "+++++++++++#####"   // 0xD0
    "????????????????"   // 0xE0
    "??????????????# ";  // 0xF0
// The string is indexed by byte minus 0x80, so a character lost from a row would shift all the
// look-alikes after it.
static_assert(highascii.size() == 128);

// Bytes 0x80-0xFF.
constexpr std::array<char32_t, 128> highglyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t cp437glyph(uint8_t b) {
  if (b < 0x20) return lowglyphs[b];
  if (b == 0x7F) return houseglyph;
  if (b >= 0x80) return highglyphs[b - 0x80];
  return b;
}

// The search starts at 1 because byte 0x00 shares its blank glyph with the space, which the first
// test has already answered. U+007F gives none: byte 0x7F shows as U+2302.
std::optional<uint8_t> cp437byte(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (int b = 1; b < 256; ++b)
    if ((b < 0x20 || b >= 0x7F) && cp437glyph(static_cast<uint8_t>(b)) == cp)
      return static_cast<uint8_t>(b);
  return std::nullopt;
}

// 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up only code points beyond U+10FFFF,
// so they announce nothing, like continuation bytes. For example, 0xE2 gives need 2, bits 2 and
// least 0x800.
Utf8Lead utf8lead(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, static_cast<char32_t>(lead & 0x1F), 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {2, static_cast<char32_t>(lead & 0x0F), 0x800};
  if (lead >= 0xF0 && lead <= 0xF4) return {3, static_cast<char32_t>(lead & 0x07), 0x10000};
  return {};
}

bool utf8valid(char32_t cp, char32_t least) {
  return cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Expects a valid code point and checks nothing. U+2665, for example, takes the three-byte branch
// and becomes E2 99 A5.
void appendutf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char asciiglyph(uint8_t b) {
  if (b >= 0x80) return highascii[b - 0x80];
  if (b >= 0x20 && b < 0x7F) return static_cast<char>(b);
  if (b == 0x00) return ' ';
  if (b == 0x16) return '#';  // the black bar
  return '?';
}

void appendglyph(std::string& out, uint8_t b, bool utf8) {
  if (utf8)
    appendutf8(out, cp437glyph(b));
  else
    out += asciiglyph(b);
}

void appendglyphs(std::string& out, std::string_view bytes, bool utf8) {
  // 0x20-0x7E show as themselves in either form: such runs go as they are.
  auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
  // Each pass appends a run of plain bytes, perhaps empty, and then the one byte that ended it, so
  // i moves on every time. "ab\x03c" goes out as "ab", the glyph of 0x03, then "c".
  for (size_t i = 0; i < bytes.size();) {
    size_t j = i;
    while (j < bytes.size() && plain(bytes[j])) ++j;
    out.append(bytes.data() + i, j - i);
    if (j < bytes.size()) appendglyph(out, static_cast<uint8_t>(bytes[j++]), utf8);
    i = j;
  }
}

std::optional<char32_t> nextutf8(std::string_view s, size_t& i) {
  if (i >= s.size()) return std::nullopt;
  uint8_t first = static_cast<uint8_t>(s[i]);
  // Control characters come back as ordinary code points; the callers sort them out.
  if (first < 0x80) return s[i++];
  Utf8Lead lead = utf8lead(first);
  size_t need = static_cast<size_t>(lead.need);
  // The lead and its continuation bytes must all be there: E2 99 at the end leaves 2 bytes where
  // need is 2, so it is cut. The subtraction can't wrap, as i is below the size.
  if (need == 0 || s.size() - i <= need) return std::nullopt;
  char32_t cp = lead.bits;
  for (size_t k = 1; k <= need; ++k) {
    uint8_t b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // E2 99 A5 builds up from 2 to 0x99 to 0x2665.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (!utf8valid(cp, lead.least)) return std::nullopt;
  i += need + 1;
  return cp;
}

std::optional<std::string> cp437fromutf8(std::string_view text, Unmapped unmapped) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Kept because the error path needs the lead byte again.
    const size_t start = i;
    std::optional<char32_t> cp = nextutf8(text, i);
    std::optional<uint8_t> byte;
    if (!cp) {
      // Past the lead byte and the continuation bytes it has.
      size_t need = static_cast<size_t>(utf8lead(static_cast<uint8_t>(text[start])).need);
      // Skips no more continuation bytes than the lead announced. E2 99 'A' drops two bytes and
      // leaves the 'A' to be read next; C0 announces none, so a following 80 counts as a fault of
      // its own.
      for (i = start + 1;
           need > 0 && i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80; --need)
        ++i;
    } else if (*cp >= 0x20 && *cp != 0x7F) {
      // U+0080 to U+009F are in neither table, so C1 controls stay without a byte, as the controls
      // kept out above do.
      byte = cp437byte(*cp);
    }
    if (byte) {
      out += static_cast<char>(*byte);
    } else if (unmapped == Unmapped::Refuse) {
      return std::nullopt;
    } else {
      out += '?';
    }
  }
  return out;
}

void appendterminaltext(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t start = i;
    std::optional<char32_t> cp = nextutf8(bytes, i);
    // C1 controls are left out although they are valid UTF-8, because a terminal may act on them:
    // U+009B starts a control sequence as ESC [ does.
    bool printable = cp && *cp >= 0x20 && *cp != 0x7F && !(*cp >= 0x80 && *cp < 0xA0);
    if (printable) {
      out.append(bytes.substr(start, i - start));
    } else {
      // nextutf8 may have moved past a whole control character, so i is set back to show each byte
      // on its own. C2 9B thus gives the glyph of C2, and the next pass that of the stray 9B.
      i = start + 1;
      appendglyph(out, static_cast<uint8_t>(bytes[start]), true);
    }
  }
}

}  // namespace dlr
