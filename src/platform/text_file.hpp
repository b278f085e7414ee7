#pragma once
// Reading a text file whole, and keeping its last lines.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wh {
// Lines split by the text rules, the last `count` kept and joined by LF.
std::string last_lines(std::string_view text, std::size_t count);
// The whole file as text; invalid UTF-8 is an error.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);
}  // namespace wh
