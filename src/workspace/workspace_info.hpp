#pragma once
// Whether a path exists, and the description of a workspace folder.
#include <expected>
#include <string>
#include <string_view>

#include "workspace/file_node.hpp"

namespace wh {
// The path's metadata can be read, links followed; every failure counts as missing.
bool path_exists(const std::string& path);
// The final name of the path, trailing "/" ignored; "工作区" for "/" or a final "." or "..".
std::string workspace_name(std::string_view path);
std::expected<WorkspaceInfo, std::string> get_workspace_info(const std::string& path);
}  // namespace wh
