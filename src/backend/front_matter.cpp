/*
 * Reads name and description from a description file's front-matter block and shortens long
 * descriptions without splitting a UTF-8 character.
 */
#include "backend/front_matter.hpp"

#include "backend/key_line.hpp"
#include "platform/text_rules.hpp"

namespace wh {
namespace {
bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::string cut_description(std::string value) {
  if (value.size() <= kDescriptionLimit) return value;
  std::size_t end = kDescriptionLimit;
  while (end > 0 && is_continuation_byte(value[end])) --end;
  value.resize(end);
  value += "...";
  return value;
}

FrontMatter read_front_matter(std::string_view text, FrontMatter values) {
  constexpr std::string_view kName = "name:";
  constexpr std::string_view kDescription = "description:";
  bool inside = false;
  for (std::string_view line : split_lines(text)) {
    // Delimiter lines may carry surrounding white space; the second one ends the read.
    if (trim_unicode(line) == "---") {
      if (inside) break;
      inside = true;
      continue;
    }
    // Keys count only at the very start of the untrimmed line, in this letter case.
    if (!inside || line.size() < kName.size()) continue;
    if (line.starts_with(kName)) {
      values.name = key_line_value(line, kName);
    } else if (line.starts_with(kDescription)) {
      values.description = cut_description(key_line_value(line, kDescription));
    }
  }
  return values;
}
}  // namespace wh
