/*
 * Checks that a workspace folder exists and names it after its final path part, falling back to a
 * fixed name when no usable part remains.
 */
#include "workspace/workspace_info.hpp"

#include <filesystem>
#include <system_error>

namespace wh {
bool path_exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status);
}

// "/home/u/proj//" loses its trailing slashes and yields "proj", while "/" becomes empty and takes
// the fallback.
std::string workspace_name(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "工作区";
  return std::string(name);
}

std::expected<WorkspaceInfo, std::string> get_workspace_info(const std::string& path) {
  if (!path_exists(path)) return std::unexpected("路径不存在");
  return WorkspaceInfo{path, workspace_name(path)};
}
}  // namespace wh
