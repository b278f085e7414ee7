#include "backend/supervision.hpp"
#include "platform/exe_path.hpp"
#include "platform/text_file.hpp"

namespace wh {

std::expected<std::string, std::string> read_cli_log_in(
    const std::expected<std::filesystem::path, std::string>& exe_path) {
  if (!exe_path) return std::unexpected("无法获取应用路径: " + exe_path.error());
  if (!exe_path->has_parent_path()) return std::unexpected(std::string("无法获取应用目录"));
  const auto path = exe_path->parent_path() / "server.log";
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error) return std::string("CLI 日志文件不存在");
  auto text = read_text_file(path);
  if (!text) return std::unexpected("读取日志失败: " + text.error());
  return last_lines(*text, kCliLogTailLines);
}

std::expected<std::string, std::string> read_cli_log() {
  return read_cli_log_in(current_exe_path());
}

}  // namespace wh
