#pragma once
#include <filesystem>
#include <system_error>

namespace wh {
// Existence is a metadata query with links followed: any failure to read it counts as missing.
inline bool has_metadata(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}
}  // namespace wh
