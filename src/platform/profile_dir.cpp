/*
 * Returns HOME only when it is set and valid UTF-8.
 */
#include "platform/profile_dir.hpp"

#include <cstdlib>

#include "platform/utf8.hpp"

namespace wh {
std::optional<std::string> profile_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !is_valid_utf8(home)) return std::nullopt;
  return std::string(home);
}
}  // namespace wh
