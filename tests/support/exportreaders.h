// Readers of exported data for the tests: CSV by RFC 4180 and JSON by RFC
// 8259, both strict, so that a test reads back what a program exported
// rather than comparing strings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dlr {

/// The records of a CSV text: fields separated by commas, records ended by
/// CR LF, a field with commas, quotes or line ends in double quotes with
/// quotes doubled. None, with *error set, for a bare CR or LF, a quote
/// inside an unquoted field, text after a closing quote, an unclosed quote,
/// or a last record without its CR LF.
std::optional<std::vector<std::vector<std::string>>> readcsv(std::string_view text,
                                                             std::string* error);

/// A JSON value. Numbers keep their text, so a test can tell 12 from 12.0.
struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string text;  // a number as written, or a string's UTF-8 bytes
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;
  /// Member names in the order written.
  std::vector<std::string> order;

  bool isnull() const { return type == Type::Null; }
  /// The member, or none when this is no object or has no such member.
  const JsonValue* member(const std::string& name) const;
  /// A number written as a plain integer (no fraction, no exponent).
  bool isinteger() const;
};

/// The one JSON value the text holds (white space around it allowed).
/// None, with *error set, for anything RFC 8259 does not allow: trailing
/// text, raw control characters or bad escapes in strings, invalid UTF-8,
/// repeated member names, leading zeros, and the like.
std::optional<JsonValue> parsejson(std::string_view text, std::string* error);

}  // namespace dlr
