/*
 * Strips a key, Unicode white space and double quotes from a key line; for example, name: "x" with
 * key name: gives x.
 */
#include "backend/key_line.hpp"

#include "platform/text_rules.hpp"

namespace wh {
std::string key_line_value(std::string_view text, std::string_view key) {
  while (!key.empty() && text.starts_with(key)) text.remove_prefix(key.size());
  text = trim_unicode(text);
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}
}  // namespace wh
