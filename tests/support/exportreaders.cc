/*
 * Two strict readers that walk their text with one byte index and give up at the first thing they
 * refuse, leaving a reason and a byte offset in *error; success clears it. readcsv does its work
 * in nested loops over records, fields and characters. parsejson hands the text to a JsonParser,
 * whose document() calls value(), which picks a reader by the first byte and recurs through
 * array() and object(). These readers share the position i and the reason why, so a failure deep
 * inside keeps its own message while the outer ones return none.
 */
#include "tests/support/exportreaders.h"

#include "common/util/cp437.h"
#include "common/util/hex.h"

namespace dlr {

// Empty text gives no records, while a lone CR LF gives one record with one empty field. error is
// written on success and on failure, so it must not be null.
std::optional<std::vector<std::vector<std::string>>> readcsv(std::string_view text,
                                                             std::string* error) {
  std::vector<std::vector<std::string>> records;
  auto fail = [&](std::string why, size_t at) {
    *error = why + " at byte " + std::to_string(at);
    return std::nullopt;
  };
  size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        // Commas and line ends are data in here. A doubled quote adds one quote: the inner ++i and
        // the loop's own step past the pair together.
        for (++i;; ++i) {
          if (i >= text.size()) return fail("unclosed quote", i);
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          field += text[i];
        }
        // Reaching the end of the text passes this test and is refused below, as a record without
        // CR LF.
        if (i < text.size() && text[i] != ',' && text[i] != '\r')
          return fail("text after a closing quote", i);
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r') {
          if (text[i] == '"' || text[i] == '\n')
            return fail("quote or line feed in an unquoted field", i);
          field += text[i++];
        }
      }
      record.push_back(std::move(field));
      // A comma promises another field, so "a," before the CR LF gives two fields, the second
      // empty.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // Looking one byte ahead makes a CR that is the last byte, or that has no LF after it, fall
      // through to the failure.
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
        i += 2;
        break;
      }
      return fail("record without CR LF", i);
    }
    records.push_back(std::move(record));
  }
  error->clear();
  return records;
}

// The pointer leads into this value's own map, so it is good only as long as this value lives
// unchanged.
const JsonValue* JsonValue::member(const std::string& name) const {
  if (type != Type::Object) return nullptr;
  auto it = members.find(name);
  return it == members.end() ? nullptr : &it->second;
}

// Goes by the spelling kept in text, not the numeric value: 12 and -0 pass, 12.0 and 1e3 do not.
bool JsonValue::isinteger() const {
  return type == Type::Number && text.find_first_of(".eE") == std::string::npos;
}

namespace {

// A recursive descent parser for one use: i and why are not reset between calls. It holds only a
// view, so the text must outlive it.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : s(text) {}

  std::optional<JsonValue> document(std::string* error) {
    std::optional<JsonValue> v = value(0);
    space();
    if (v && i != s.size()) fail("text after the value");
    if (!why.empty()) {
      *error = why + " at byte " + std::to_string(i);
      return std::nullopt;
    }
    error->clear();
    return v;
  }

 private:
  static constexpr int MaxDepth = 64;

  // The first reason stays. object() reports a missing member name even after string() has failed,
  // and this keeps the more exact "bad escape".
  void fail(const char* what) {
    if (why.empty()) why = what;
  }
  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  // Steps over the word only when all of it matches; otherwise i stays put and the caller can try
  // something else.
  bool literal(std::string_view word) {
    if (s.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  }

  std::optional<JsonValue> value(int depth) {
    // Bounds the recursion. The outermost value has depth 0, so 65 empty arrays inside one another
    // still pass, the innermost at depth 64, and one more is refused.
    if (depth > MaxDepth) {
      fail("nested too deeply");
      return std::nullopt;
    }
    space();
    JsonValue v;
    if (i >= s.size()) {
      fail("no value");
      return std::nullopt;
    }
    char c = s[i];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      v.type = JsonValue::Type::String;
      if (!string(v.text)) return std::nullopt;
      return v;
    }
    // A new JsonValue already has type Null, so nothing needs setting.
    if (literal("null")) return v;
    for (bool b : {true, false}) {
      if (literal(b ? "true" : "false")) {
        v.type = JsonValue::Type::Bool;
        v.boolean = b;
        return v;
      }
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    fail("not a value");
    return std::nullopt;
  }

  std::optional<JsonValue> number() {
    size_t start = i;
    auto digits = [&] {
      size_t from = i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
      return i - from;
    };
    if (s[i] == '-') ++i;
    // A leading zero must stand alone. For 01 the 0 is taken here, no fraction or exponent
    // follows, and the digit left over is refused at the end. A lone minus finds no digits and
    // fails at once.
    if (i < s.size() && s[i] == '0') {
      ++i;
    } else if (digits() == 0) {
      fail("bad number");
      return std::nullopt;
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (digits() == 0) {
        fail("bad fraction");
        return std::nullopt;
      }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (digits() == 0) {
        fail("bad exponent");
        return std::nullopt;
      }
    }
    if (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      fail("leading zero");
      return std::nullopt;
    }
    JsonValue v;
    v.type = JsonValue::Type::Number;
    v.text = std::string(s.substr(start, i - start));
    return v;
  }

  // Reads exactly four hex digits, the highest first, so 00e9 gives E9h. After a failure i may
  // stand among the digits, which does no harm because the caller then fails the whole parse.
  bool hex4(char32_t& out) {
    if (s.size() - i < 4) return false;
    out = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = hexvalue(s[i++]);
      if (v < 0) return false;
      out = out << 4 | static_cast<char32_t>(v);
    }
    return true;
  }

  // Expects i on the opening quote and appends the decoded text to out, which may hold a part of
  // it after a failure.
  bool string(std::string& out) {
    ++i;  // the opening quote
    for (;;) {
      if (i >= s.size()) {
        fail("unclosed string");
        return false;
      }
      uint8_t b = static_cast<uint8_t>(s[i]);
      if (b == '"') {
        ++i;
        return true;
      }
      if (b < 0x20) {
        fail("control character in a string");
        return false;
      }
      if (b == '\\') {
        ++i;
        // This break leaves the loop, for a text that ends right after the backslash.
        if (i >= s.size()) break;
        char e = s[i++];
        // In this switch continue goes on with the string after a good escape, while break drops
        // to the "bad escape" failure below. A new case must end in the right one.
        switch (e) {
          case '"':
            out += '"';
            continue;
          case '\\':
            out += '\\';
            continue;
          case '/':
            out += '/';
            continue;
          case 'b':
            out += '\b';
            continue;
          case 'f':
            out += '\f';
            continue;
          case 'n':
            out += '\n';
            continue;
          case 'r':
            out += '\r';
            continue;
          case 't':
            out += '\t';
            continue;
          case 'u': {
            char32_t cp;
            if (!hex4(cp)) break;
            // A high surrogate counts only with a low one escaped right after it: d83d and de00
            // give 10000h + (3Dh << 10) + 200h = 1F600h. Either half alone is refused.
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              char32_t low;
              if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) break;
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              break;
            }
            appendutf8(out, cp);
            continue;
          }
          default:
            break;
        }
        fail("bad escape");
        return false;
      }
      size_t start = i;
      if (!nextutf8(s, i)) {
        fail("invalid UTF-8");
        return false;
      }
      out.append(s.substr(start, i - start));
    }
    fail("bad escape");
    return false;
  }

  std::optional<JsonValue> array(int depth) {
    JsonValue v;
    v.type = JsonValue::Type::Array;
    ++i;
    space();
    if (i < s.size() && s[i] == ']') {
      ++i;
      return v;
    }
    for (;;) {
      // After a comma a value must follow, so [1,] fails here with "not a value".
      std::optional<JsonValue> item = value(depth + 1);
      if (!item) return std::nullopt;
      v.items.push_back(std::move(*item));
      space();
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      if (i < s.size() && s[i] == ']') {
        ++i;
        return v;
      }
      fail("expected , or ]");
      return std::nullopt;
    }
  }

  std::optional<JsonValue> object(int depth) {
    JsonValue v;
    v.type = JsonValue::Type::Object;
    ++i;
    space();
    if (i < s.size() && s[i] == '}') {
      ++i;
      return v;
    }
    for (;;) {
      space();
      std::string name;
      // A trailing comma ends up here too: in {"a":1,} the closing brace is not a quote.
      if (i >= s.size() || s[i] != '"' || !string(name)) {
        fail("expected a member name");
        return std::nullopt;
      }
      space();
      if (i >= s.size() || s[i] != ':') {
        fail("expected :");
        return std::nullopt;
      }
      ++i;
      std::optional<JsonValue> item = value(depth + 1);
      if (!item) return std::nullopt;
      if (v.members.count(name)) {
        fail("repeated member name");
        return std::nullopt;
      }
      // The name is copied into order first, because the next line moves it away.
      v.order.push_back(name);
      v.members.emplace(std::move(name), std::move(*item));
      space();
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      if (i < s.size() && s[i] == '}') {
        ++i;
        return v;
      }
      fail("expected , or }");
      return std::nullopt;
    }
  }

  std::string_view s;
  size_t i = 0;
  std::string why;
};

}  // namespace

std::optional<JsonValue> parsejson(std::string_view text, std::string* error) {
  return JsonParser(text).document(error);
}

}  // namespace dlr
