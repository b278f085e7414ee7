/*
 * Reads at most kCliLogTailLines lines from the end of server.log beside the executable, passing
 * on any error from locating that folder, with a fixed message for the missing-file case.
 */
#include "backend/supervision.hpp"
#include "platform/exe_path.hpp"
#include "platform/text_file.hpp"

namespace wh {

std::expected<std::string, std::string> read_cli_log_in(
    const std::expected<std::filesystem::path, std::string>& exe_path) {
  const auto folder = exe_folder(exe_path);
  if (!folder) return std::unexpected(folder.error());
  return read_log_lines(*folder / "server.log", kCliLogTailLines, "CLI 日志文件不存在");
}

std::expected<std::string, std::string> read_cli_log() {
  return read_cli_log_in(current_exe_path());
}

}  // namespace wh
