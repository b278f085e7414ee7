#pragma once
// Folder listings: one level, or a tree bounded by depth.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "workspace/file_node.hpp"

namespace wh {
// Every entry of the folder, sorted, without children.
std::expected<std::vector<FileNode>, std::string> list_directory(const std::string& path);

// The listing of `folder` for the tree, or nothing when depth exceeds max_depth or the folder
// cannot be listed. Entries named "target" or "node_modules" are left out on every level.
std::optional<std::vector<FileNode>> build_file_tree(const std::string& folder, std::uint64_t depth,
                                                     std::uint64_t max_depth,
                                                     const std::stop_token& stop = {});

// max_depth 0 lists one level; n lists n + 1 levels. A stop request ends a long listing early
// with an error.
std::expected<std::vector<FileNode>, std::string> list_directory_tree(
    const std::string& path, std::uint64_t max_depth, const std::stop_token& stop = {});
}  // namespace wh
