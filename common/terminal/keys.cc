#include "common/terminal/keys.h"

#include <cctype>
#include <string_view>

#include "common/util/cp437.h"

namespace dlr {

namespace {

struct KeyRow {
  std::string_view bytes;
  uint16_t key;
};

// Every sequence a terminal sends for a key we know, in its plain form. The
// forms with a modifier parameter (ESC [1;5A, ESC [15;2~, ESC O2P) are made
// from these rows.
constexpr KeyRow keytable[] = {
    // Cursor keys: normal mode (CSI) and application mode (SS3).
    {"\x1b[A", pckey::Up},
    {"\x1b[B", pckey::Down},
    {"\x1b[C", pckey::Right},
    {"\x1b[D", pckey::Left},
    {"\x1bOA", pckey::Up},
    {"\x1bOB", pckey::Down},
    {"\x1bOC", pckey::Right},
    {"\x1bOD", pckey::Left},
    // xterm Home and End.
    {"\x1b[H", pckey::Home},
    {"\x1b[F", pckey::End},
    {"\x1bOH", pckey::Home},
    {"\x1bOF", pckey::End},
    // VT220 editing keypad, as the Linux console sends it too.
    {"\x1b[1~", pckey::Home},
    {"\x1b[2~", pckey::Ins},
    {"\x1b[3~", pckey::Del},
    {"\x1b[4~", pckey::End},
    {"\x1b[5~", pckey::PgUp},
    {"\x1b[6~", pckey::PgDn},
    // rxvt Home and End.
    {"\x1b[7~", pckey::Home},
    {"\x1b[8~", pckey::End},
    // Function keys: xterm F1-F4 (SS3), VT220 and rxvt F1-F4, all F5-F10.
    {"\x1bOP", pckey::F1},
    {"\x1bOQ", pckey::F2},
    {"\x1bOR", pckey::F3},
    {"\x1bOS", pckey::F4},
    {"\x1b[11~", pckey::F1},
    {"\x1b[12~", pckey::F2},
    {"\x1b[13~", pckey::F3},
    {"\x1b[14~", pckey::F4},
    {"\x1b[15~", pckey::F5},
    {"\x1b[17~", pckey::F6},
    {"\x1b[18~", pckey::F7},
    {"\x1b[19~", pckey::F8},
    {"\x1b[20~", pckey::F9},
    {"\x1b[21~", pckey::F10},
    // Linux console F1-F5.
    {"\x1b[[A", pckey::F1},
    {"\x1b[[B", pckey::F2},
    {"\x1b[[C", pckey::F3},
    {"\x1b[[D", pckey::F4},
    {"\x1b[[E", pckey::F5},
};

// xterm modifier parameters: 1 + the sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
constexpr int FirstModifier = 2;
constexpr int LastModifier = 16;

// An unknown CSI sequence longer than this is malformed; it ends there.
constexpr int MaxSequence = 64;

bool isfinal(int b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder() = default;

void KeyDecoder::build() {
  nodes.emplace_back();
  add("\x1b", pckey::Esc);
  for (const KeyRow& row : keytable) {
    std::string s(row.bytes);
    add(s, row.key);
    char last = s.back();
    for (int m = FirstModifier; m <= LastModifier; ++m) {
      std::string mod = std::to_string(m);
      if (last == '~') {
        add(s.substr(0, s.size() - 1) + ";" + mod + "~", row.key);
      } else if (s.size() == 3) {
        add("\x1b[1;" + mod + last, row.key);
        if (s[1] == 'O') add("\x1bO" + mod + last, row.key);
      }
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    uint16_t key = static_cast<uint16_t>(altscancode(c) << 8);
    add(std::string("\x1b") + c, key);
    add(std::string("\x1b") + static_cast<char>(std::tolower(c)), key);
  }
}

void KeyDecoder::add(const std::string& bytes, uint16_t key) {
  int node = 0;
  for (char ch : bytes) {
    uint8_t b = static_cast<uint8_t>(ch);
    int next = child(node, b);
    if (next < 0) {
      next = static_cast<int>(nodes.size());
      nodes.emplace_back();
      nodes[node].next.emplace_back(b, next);
    }
    node = next;
  }
  if (nodes[node].key < 0) nodes[node].key = key;
}

int KeyDecoder::child(int node, uint8_t b) const {
  for (const auto& [byte, index] : nodes[node].next)
    if (byte == b) return index;
  return -1;
}

int KeyDecoder::decode(ByteSource& in) {
  int b = in.next(-1);
  if (b < 0) return KeyEndOfInput;
  if (b == 0x1B) return escape(in);
  if (b == '\n') return pckey::Cr;
  if (b == 0x7F) return pckey::Bs;
  if (b == 0) return pckey::CtrlAt;
  if (b < 0x80) return b;
  return utf8(in, b);
}

int KeyDecoder::escape(ByteSource& in) {
  if (nodes.empty()) build();
  int node = child(0, 0x1B);
  int depth = 1;
  uint8_t introducer = 0;  // '[' for CSI, 'O' for SS3
  for (;;) {
    const Node& n = nodes[node];
    if (n.next.empty()) return n.key;
    int b = in.next(EscapeWaitMs);
    if (b < 0) return n.key >= 0 ? n.key : pckey::Unknown;
    int next = child(node, static_cast<uint8_t>(b));
    if (next >= 0) {
      if (depth == 1) introducer = static_cast<uint8_t>(b);
      node = next;
      ++depth;
      continue;
    }
    if (depth == 1) {
      // ESC and a byte that begins no sequence: the two are two keys.
      in.putback(static_cast<uint8_t>(b));
      return pckey::Esc;
    }
    // Inside a sequence no key of ours sends: consume it whole. A control
    // byte cannot belong to it and stays for the next key.
    for (int i = depth; i < MaxSequence; ++i) {
      if (b < 0x20 || b > 0x7E) {
        in.putback(static_cast<uint8_t>(b));
        return pckey::Unknown;
      }
      if (introducer != '[' || isfinal(b)) return pckey::Unknown;
      b = in.next(EscapeWaitMs);
      if (b < 0) return pckey::Unknown;
    }
    return pckey::Unknown;
  }
}

int KeyDecoder::utf8(ByteSource& in, int first) {
  Utf8Lead lead = utf8lead(static_cast<uint8_t>(first));
  if (lead.need == 0) return KeyRejected;
  char32_t cp = lead.bits;
  for (int i = 0; i < lead.need; ++i) {
    int b = in.next(EscapeWaitMs);
    if (b < 0) return KeyRejected;
    if ((b & 0xC0) != 0x80) {
      in.putback(static_cast<uint8_t>(b));
      return KeyRejected;
    }
    cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
  }
  if (!utf8valid(cp, lead.least)) return KeyRejected;
  auto byte = cp437byte(cp);
  if (!byte) return KeyRejected;
  return *byte;
}

}  // namespace dlr
