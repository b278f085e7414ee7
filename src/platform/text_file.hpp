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
// The last `count` lines of a log file, or `missing` as the answer when there is no such file;
// one that cannot be read is the error "读取日志失败: …".
std::expected<std::string, std::string> read_log_lines(const std::filesystem::path& path,
                                                       std::size_t count, std::string_view missing);
}  // namespace wh
