#pragma once
// What a folder watch polls: the paths of a tree listing and a digest of them, so that a
// poll that finds nothing changed carries a few bytes instead of the whole listing.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "workspace/file_node.hpp"

namespace wh {
// Every path of the listing, depth first, each folder before its children.
std::vector<std::string> tree_paths(const std::vector<FileNode>& nodes);

// A digest of the paths in that order: the same list gives the same text.
std::string paths_fingerprint(const std::vector<std::string>& paths);

// {"fingerprint":F,"paths":[...]} for the tree of list_directory_tree(path, max_depth), with
// "paths" null when F equals `since`. When `since` is the digest of this tree's last poll,
// "paths" is null and "added" and "removed" hold what changed since. The listing's error when
// it cannot be read.
std::expected<std::string, std::string> poll_directory_tree(
    const std::string& path, std::uint64_t max_depth, const std::optional<std::string>& since,
    const std::stop_token& stop = {});
}  // namespace wh
