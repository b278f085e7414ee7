/*
 * Creates the workspace's .wrenhaven folder and settings.json only where they are missing, and
 * hands back the file's path. For example, workspace /w gives "/w/.wrenhaven/settings.json"
 * whether the file was just written or was already there.
 */
#include "backend/workspace_config.hpp"

#include <filesystem>
#include <system_error>

#include "backend/path_exists.hpp"
#include "platform/os_error.hpp"
#include "platform/plain_file.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace fs = std::filesystem;

std::expected<std::string, std::string> init_workspace_config(const std::string& workspace_path) {
  const fs::path workspace(workspace_path);
  // Checked first, so a mistyped workspace is rejected instead of being created by
  // create_directories below.
  if (!has_metadata(workspace)) return std::unexpected(std::string("工作区路径不存在"));

  // A file named .wrenhaven counts as present; writing settings.json then fails instead.
  const fs::path folder = workspace / ".wrenhaven";
  if (!has_metadata(folder)) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected("创建 .wrenhaven 目录失败: " + os_error_text(error.value()));
  }

  const fs::path file = folder / "settings.json";
  if (!has_metadata(file)) {
    if (auto written = write_whole_file(file, kWorkspaceSettingsTemplate); !written)
      return std::unexpected("创建 settings.json 失败: " + written.error());
  }
  return decode_utf8_lossy(file.native());
}
}  // namespace wh
