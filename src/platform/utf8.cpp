#include "platform/utf8.hpp"

#include <simdjson.h>

namespace wh {
namespace {
enum class Kind { Valid, Invalid, Truncated };

struct Scan {
  Kind kind;
  std::size_t length;  // bytes of the valid sequence, or of the maximal invalid subpart
};

// Reads the sequence at s[i] by the well-formed table of the Unicode standard.
Scan scan(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {Kind::Valid, 1};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {Kind::Invalid, 1};
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (i + k >= s.size()) return {Kind::Truncated, k};
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) return {Kind::Invalid, k};
  }
  return {Kind::Valid, need};
}
}  // namespace

Utf8Step utf8_step(std::string_view bytes, std::size_t i) {
  const auto s = scan(bytes, i);
  return {s.kind == Kind::Valid, s.length};
}

bool is_valid_utf8(std::string_view bytes) {
  // Vectorised: files of many megabytes are checked whole before they are sent.
  return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto s = scan(bytes, i);
    if (s.kind == Kind::Valid) {
      out.append(bytes.substr(i, s.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += s.length;
  }
  return out;
}

std::size_t utf8_complete_prefix(std::string_view bytes) {
  // Only the last three bytes can start an unfinished character.
  const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (scan(bytes, i).kind == Kind::Truncated) return i;
  }
  return bytes.size();
}
}  // namespace wh
