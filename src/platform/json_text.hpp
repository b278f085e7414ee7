#pragma once
// JSON text for the bridge, fast on large values: the writer copies runs of plain characters at
// once, the reader is SIMD-based. Both keep members in their order.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/json.hpp"

namespace wh {
// Deeper nesting is refused when reading: no caller needs it, and it costs stack everywhere.
inline constexpr std::size_t kMaxJsonDepth = 1024;

// Appends the value as compact JSON. Invalid UTF-8 in strings becomes U+FFFD; numbers that are
// not finite become null.
void append_json(std::string& out, const Json& value);
std::string json_text(const Json& value);
// Appends text as a JSON string literal, quotes included.
void append_json_string(std::string& out, std::string_view text);

// Appends JSON text with every character beyond ASCII written as a \u escape: the same value
// in text that a script engine holds one byte per character instead of two, and takes in
// without decoding. Invalid UTF-8 becomes U+FFFD. The text may end inside a character only
// where it ends for good.
void append_ascii_json(std::string& out, std::string_view json);

// Parses one JSON value; the error says what is wrong. Takes the text over, so that a large one
// is not copied to get the reader's padding.
std::expected<Json, std::string> parse_json_text(std::string text);
}  // namespace wh
