/*
 * Undoes git's quoting of a printed path in one pass over the text between the quotes: a backslash
 * followed by a known letter or three octal digits becomes one byte, and any other character is
 * copied. If the text does not parse as a whole quoted name, the caller gets back exactly what git
 * printed.
 */
#include "workspace/git_path.hpp"

#include <optional>

namespace wh {
namespace {
// Maps the character after a backslash to the byte it stands for. Digits give nullopt here, so an
// octal escape falls through to the three-digit check.
std::optional<char> simple_escape(char c) {
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'v':
      return '\v';
    case 'f':
      return '\f';
    case 'r':
      return '\r';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return std::nullopt;
  }
}

bool is_octal(char c) {
  return c >= '0' && c <= '7';
}
}  // namespace

// Returns the input unchanged in any of these cases: a stray inner quote, a trailing lone
// backslash, an unknown escape, or fewer than three octal digits.
std::string unquote_git_path(std::string_view printed) {
  if (printed.size() < 2 || printed.front() != '"' || printed.back() != '"')
    return std::string(printed);
  const auto body = printed.substr(1, printed.size() - 2);
  std::string name;
  name.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      if (body[i] == '"') return std::string(printed);  // not git's quoting after all
      name += body[i];
      continue;
    }
    if (i + 1 >= body.size()) return std::string(printed);
    const char next = body[++i];
    if (auto plain = simple_escape(next)) {
      name += *plain;
    } else if (i + 2 < body.size() && is_octal(next) && is_octal(body[i + 1]) &&
               is_octal(body[i + 2])) {
      // Builds the byte from three octal digits; for example, \101 gives (1<<6)|(0<<3)|1 = 65.
      name +=
          static_cast<char>(((next - '0') << 6) | ((body[i + 1] - '0') << 3) | (body[i + 2] - '0'));
      // i is on the first digit, so this skip plus the loop's ++i moves past the third digit.
      i += 2;
    } else {
      return std::string(printed);
    }
  }
  return name;
}
}  // namespace wh
