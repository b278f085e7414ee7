#pragma once
// Reads a whole file into memory with the system's own error text.
#include <expected>
#include <string>

namespace wh {
std::expected<std::string, std::string> read_whole_file(const std::string& path);
}  // namespace wh
