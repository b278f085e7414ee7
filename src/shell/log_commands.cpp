#include "shell/log_commands.hpp"

#include <system_error>

#include "platform/app_log.hpp"
#include "platform/exe_path.hpp"
#include "platform/text_file.hpp"

namespace wh {

std::expected<std::string, std::string> read_log_tail(const std::filesystem::path& path) {
  // Existence is a metadata query: any failure to read it counts as missing.
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error) return std::string("日志文件不存在");
  auto text = read_text_file(path);
  if (!text) return std::unexpected("读取日志失败: " + text.error());
  return last_lines(*text, kDesktopLogTailLines);
}

std::expected<std::string, std::string> read_desktop_log() {
  auto exe = current_exe_path();
  if (!exe) return std::unexpected("无法获取应用路径: " + exe.error());
  if (!exe->has_parent_path()) return std::unexpected(std::string("无法获取应用目录"));
  return read_log_tail(exe->parent_path() / "desktop.log");
}

void write_app_log(std::string_view message) {
  std::string line = "[frontend] ";
  line += message;
  app_log(line);
}

}  // namespace wh
