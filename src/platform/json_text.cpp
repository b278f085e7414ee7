/*
 * Writes Json values as compact text and reads text back through simdjson. The writers test eight
 * bytes per step and copy unchanged runs in one append, dropping to per-byte handling only where a
 * byte needs escaping, validation or re-encoding. append_json walks a value recursively and hands
 * every string to append_json_string. parse_json_text parses into a simdjson document, and to_json
 * rebuilds it as an ordered Json, keeping member order.
 */
#include "platform/json_text.hpp"

// The library's own inlined iterators trip these warnings in g++ 12.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <simdjson.h>
#pragma GCC diagnostic pop

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/utf8.hpp"

namespace wh {
namespace {
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero exactly when some byte of v is zero: a zero byte borrows in the subtraction while its
// own high bit is clear.
constexpr std::uint64_t has_zero_byte(std::uint64_t v) {
  return (v - kOnes) & ~v & kHighs;
}

// Whether any of the eight bytes needs more than a copy: a control character, a quote, a
// backslash or a byte of a multi-byte character (which is checked).
constexpr bool needs_care(std::uint64_t w) {
  // A byte below 0x20 turns high after subtracting 0x20 while its own high bit is clear; xoring
  // with the repeated quote or backslash turns a matching byte to zero; w & kHighs catches any
  // byte from 0x80 up.
  const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;
  return (control | has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')) |
          (w & kHighs)) != 0;
}

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static constexpr char hex[] = "0123456789abcdef";
      const char code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.append(code, sizeof code);
    }
  }
}

template <typename Number>
void append_number(std::string& out, Number value) {
  std::array<char, 32> buffer;
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  out.append(buffer.data(), end);
}

std::expected<Json, std::string> to_json(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  // Recursion depth follows the document's nesting, which parsing has already limited to
  // kMaxJsonDepth.
  switch (element.type()) {
    case element_type::ARRAY: {
      Json array = Json::array();
      const simdjson::dom::array items = element.get_array().value_unsafe();
      for (auto item : items) {
        auto converted = to_json(item);
        if (!converted) return converted;
        array.push_back(std::move(*converted));
      }
      return array;
    }
    case element_type::OBJECT: {
      Json object = Json::object();
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      for (auto field : fields) {
        auto converted = to_json(field.value);
        if (!converted) return converted;
        object[std::string(field.key)] = std::move(*converted);  // a repeated key: the last wins
      }
      return object;
    }
    case element_type::INT64: {
      // Non-negative integers are unsigned, as everywhere else in the program.
      const std::int64_t v = element.get_int64().value_unsafe();
      return v >= 0 ? Json(static_cast<std::uint64_t>(v)) : Json(v);
    }
    case element_type::UINT64:
      return Json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return Json(element.get_double().value_unsafe());
    case element_type::STRING:
      return Json(std::string(element.get_string().value_unsafe()));
    case element_type::BOOL:
      return Json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      return Json(nullptr);
  }
  return std::unexpected(std::string("unknown JSON value"));
}
}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // Reserves for the plain case, the text plus two quotes; escapes may still grow the string.
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  const char* p = text.data();
  const std::size_t n = text.size();
  // Characters that need no change are not appended one by one: run marks where the pending
  // stretch starts, and that stretch is copied in one piece before each escape or replacement and
  // at the end.
  std::size_t run = 0;  // start of the characters not yet copied
  std::size_t i = 0;
  while (i < n) {
    std::uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, p + i, 8), !needs_care(word))) i += 8;
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    // A valid multi-byte character stays in the pending run; an invalid sequence is cut out and
    // the replacement bytes are written in its place.
    if (c >= 0x80) {
      const auto step = utf8_step(text, i);
      if (step.valid) {
        i += step.length;
        continue;
      }
      out.append(p + run, i - run);
      out.append("\xEF\xBF\xBD");
      i += step.length;
    } else {
      out.append(p + run, i - run);
      append_escape(out, c);
      ++i;
    }
    run = i;
  }
  out.append(p + run, n - run);
  out.push_back('"');
}

void append_ascii_json(std::string& out, std::string_view json) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto unit = [&](unsigned code) {
    const char escape[] = {
        '\\', 'u', hex[code >> 12], hex[(code >> 8) & 15], hex[(code >> 4) & 15], hex[code & 15]};
    out.append(escape, sizeof escape);
  };
  const char* p = json.data();
  const std::size_t n = json.size();
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < n) {
    std::uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & kHighs) == 0)) i += 8;
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    out.append(p + run, i - run);
    const auto step = utf8_step(json, i);
    if (!step.valid) {
      unit(0xFFFD);
    } else {
      const auto byte = [&](std::size_t k) { return static_cast<unsigned>(p[i + k]) & 0x3F; };
      unsigned code = step.length == 2 ? (c & 0x1Fu) << 6 | byte(1)
                      : step.length == 3
                          ? (c & 0x0Fu) << 12 | byte(1) << 6 | byte(2)
                          : (c & 0x07u) << 18 | byte(1) << 12 | byte(2) << 6 | byte(3);
      // Code points beyond 16 bits become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
      // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      if (code >= 0x10000) {
        code -= 0x10000;
        unit(0xD800 + (code >> 10));
        unit(0xDC00 + (code & 0x3FF));
      } else {
        unit(code);
      }
    }
    i += step.length;
    run = i;
  }
  out.append(p + run, n - run);
}

void append_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, key);
        out.push_back(':');
        append_json(out, member);
      }
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.get_ref<const Json::array_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_json(out, item);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      append_number(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      append_number(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float: {
      const double v = value.get<double>();
      // JSON text has no infinity or NaN, so such values are written as null.
      if (std::isfinite(v)) {
        append_number(out, v);
      } else {
        out += "null";
      }
      return;
    }
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
      out += "null";
      return;
  }
}

std::string json_text(const Json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::expected<Json, std::string> parse_json_text(std::string text) {
  const std::size_t size = text.size();
  // simdjson reads up to SIMDJSON_PADDING bytes past the end; reserving them in the owned string
  // lets it parse in place, which the false argument asks for.
  text.reserve(size + simdjson::SIMDJSON_PADDING);
  // Small texts share one reader; a large one gets a reader of its own, whose buffers go when
  // it is done.
  constexpr std::size_t kReusedCapacity = 1 << 20;
  // One parser per thread, built on first use with room for texts below 1 MiB; a failed allocation
  // surfaces as bad_alloc.
  thread_local simdjson::dom::parser reused = [] {
    simdjson::dom::parser p;
    if (p.allocate(kReusedCapacity, kMaxJsonDepth) != simdjson::SUCCESS) throw std::bad_alloc();
    return p;
  }();
  simdjson::dom::parser large;
  // A text of 1 MiB or more gets a parser sized for it, whose buffers go when this call returns;
  // failing to allocate it is reported as too large.
  if (size >= kReusedCapacity && large.allocate(size, kMaxJsonDepth) != simdjson::SUCCESS)
    return std::unexpected(std::string("JSON text too large"));
  auto& parser = size < kReusedCapacity ? reused : large;
  simdjson::dom::element root;
  const auto error = parser.parse(text.data(), size, false).get(root);
  if (error == simdjson::DEPTH_ERROR)
    return std::unexpected("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  if (error != simdjson::SUCCESS)
    return std::unexpected(std::string(simdjson::error_message(error)));
  // root is a view into the parser's buffers, so it is converted to an owning Json before the
  // parser is reused or destroyed.
  return to_json(root);
}
}  // namespace wh
