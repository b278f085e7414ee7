/*
 * Trims Unicode white space from the ends of UTF-8 text, splits text into lines and lower-cases it
 * through ICU. The trims and the splitter return views into the caller's text, so that text must
 * outlive them; only the lower-casing builds a new string.
 */
#include "platform/text_rules.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace wh {
namespace {
// U8_NEXT and U8_PREV give a negative value for an ill-formed sequence, so invalid bytes count as
// non-white and end a trim.
bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }
}  // namespace

std::string_view trim_unicode_start(std::string_view text) {
  int32_t i = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    int32_t next = i;
    UChar32 c;
    U8_NEXT(s, next, n, c);
    if (!is_white_space(c)) break;
    i = next;
  }
  return text.substr(static_cast<std::size_t>(i));
}

std::string_view trim_unicode_end(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t end = static_cast<int32_t>(text.size());
  while (end > 0) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(s, 0, prev, c);
    if (!is_white_space(c)) break;
    end = prev;
  }
  return text.substr(0, static_cast<std::size_t>(end));
}

std::string_view trim_unicode(std::string_view text) {
  return trim_unicode_end(trim_unicode_start(text));
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Empty text gives no lines. "a\r\n\nb" gives "a", "" and "b".
  while (start < text.size()) {
    auto lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      // The last, unterminated line keeps any trailing CR, since only a CR before an LF is
      // dropped.
      lines.push_back(text.substr(start));
      break;
    }
    auto line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  return lines;
}

std::string to_lower_unicode(std::string_view text) {
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}
}  // namespace wh
