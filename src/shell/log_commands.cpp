/*
 * Backs the two log commands: reading the tail of desktop.log beside the executable, and writing a
 * front-end line to the application log.
 */
#include "shell/log_commands.hpp"

#include "platform/app_log.hpp"
#include "platform/exe_path.hpp"
#include "platform/text_file.hpp"

namespace wh {

std::expected<std::string, std::string> read_log_tail(const std::filesystem::path& path) {
  return read_log_lines(path, kDesktopLogTailLines, "日志文件不存在");
}

std::expected<std::string, std::string> read_desktop_log() {
  const auto folder = exe_folder(current_exe_path());
  // An executable folder that cannot be resolved becomes the error answer.
  if (!folder) return std::unexpected(folder.error());
  return read_log_tail(*folder / "desktop.log");
}

void write_app_log(std::string_view message) {
  std::string line = "[frontend] ";
  line += message;
  app_log(line);
}

}  // namespace wh
