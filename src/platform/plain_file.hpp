#pragma once
// Whole-file writes and file removal with the system's own error text.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wh {
// Creates the file, or empties it when present, and writes bytes to it.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::string_view bytes);
// Removes a file (or a link); a folder is never removed and gives the system's error.
std::expected<void, std::string> remove_plain_file(const std::filesystem::path& path);
}  // namespace wh
