#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wh {
inline constexpr std::size_t kDesktopLogTailLines = 200;

// The last 200 lines of desktop.log beside the executable, or "日志文件不存在".
std::expected<std::string, std::string> read_desktop_log();
// The same rules for a log file at a given path.
std::expected<std::string, std::string> read_log_tail(const std::filesystem::path& path);
// Logs "[frontend] " + message.
void write_app_log(std::string_view message);
}  // namespace wh
