#pragma once
// The short front-matter block at the top of an agent's or skill's description file.
#include <cstddef>
#include <string>
#include <string_view>

namespace wh {
inline constexpr std::size_t kDescriptionLimit = 120;

struct FrontMatter {
  std::string name;
  std::string description;
};

// Reads name: and description: lines between the first two "---" lines over the given
// defaults; an unclosed block is read to the end, later lines replacing earlier ones.
FrontMatter read_front_matter(std::string_view text, FrontMatter defaults);

// At most kDescriptionLimit bytes cut on a character boundary, with "..." when cut.
std::string cut_description(std::string value);
}  // namespace wh
