#pragma once
#include <filesystem>
#include <string>

#include "platform/profile_dir.hpp"

namespace wh {
// The profile folder, or the empty path when it is unset, so that the paths built on it
// become relative to the current folder.
inline std::filesystem::path profile_or_relative() {
  return std::filesystem::path(profile_folder().value_or(std::string()));
}
}  // namespace wh
