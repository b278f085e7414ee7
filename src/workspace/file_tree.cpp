#include "workspace/file_tree.hpp"

#include <algorithm>

#include "platform/folder_reader.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
// One folder's entries in listing order, with what is needed to descend into them.
struct Level {
  std::vector<FileNode> nodes;
  // Beside each node: its path in the system's bytes, empty when node.path is the same. They
  // differ only below a name that is not valid UTF-8, and only folders are ever descended.
  std::vector<std::string> raw_paths;
  std::optional<FolderIdentity> identity;
};

// Reads one folder. `shown` is its path as the caller sees it, `raw` its bytes on disk (empty
// when they are the same). An entry that cannot be read ends the listing there.
std::expected<Level, std::string> read_level(const std::string& shown, const std::string& raw,
                                             bool skip_build_folders) {
  const std::string& on_disk = raw.empty() ? shown : raw;
  auto reader = FolderReader::open(on_disk);
  if (!reader) return std::unexpected(std::move(reader.error()));
  Level level;
  level.identity = reader->identity();
  while (true) {
    auto next = reader->next();
    if (!next || !*next) break;
    const FolderEntry& entry = **next;
    if (skip_build_folders && (entry.name == "target" || entry.name == "node_modules")) continue;
    const bool exact = is_valid_utf8(entry.name);
    FileNode& node = level.nodes.emplace_back();
    node.name = exact ? std::string(entry.name) : decode_utf8_lossy(entry.name);
    node.path = child_path(shown, node.name);
    node.is_dir = reader->is_folder(entry);
    std::string& raw_path = level.raw_paths.emplace_back();
    if (node.is_dir && (!exact || !raw.empty())) raw_path = child_path(on_disk, entry.name);
  }
  return level;
}

// `inside` holds the folders being listed above this one. A folder reached again through a link
// is not descended: links to "." or to an ancestor would otherwise multiply the tree with every
// level.
std::optional<std::vector<FileNode>> tree_level(const std::string& shown, const std::string& raw,
                                                std::uint64_t depth, std::uint64_t max_depth,
                                                std::vector<FolderIdentity>& inside,
                                                const std::stop_token& stop) {
  if (depth > max_depth || stop.stop_requested()) return std::nullopt;
  // The folder is closed again before descending, so open handles never pile up with depth.
  auto level = read_level(shown, raw, true);
  if (!level || !level->identity) return std::nullopt;
  if (std::ranges::find(inside, *level->identity) != inside.end()) return std::nullopt;
  inside.push_back(*level->identity);
  std::vector<FileNode> nodes;
  nodes.reserve(level->nodes.size());
  for (const auto index : file_node_order(level->nodes)) {
    FileNode& node = nodes.emplace_back(std::move(level->nodes[index]));
    if (node.is_dir && depth < max_depth) {
      node.children =
          tree_level(node.path, level->raw_paths[index], depth + 1, max_depth, inside, stop);
    }
  }
  inside.pop_back();
  return nodes;
}
}  // namespace

std::expected<std::vector<FileNode>, std::string> list_directory(const std::string& path) {
  auto level = read_level(path, std::string(), false);
  if (!level) return std::unexpected("读取目录失败: " + level.error());
  sort_file_nodes(level->nodes);
  return std::move(level->nodes);
}

std::optional<std::vector<FileNode>> build_file_tree(const std::string& folder, std::uint64_t depth,
                                                     std::uint64_t max_depth,
                                                     const std::stop_token& stop) {
  std::vector<FolderIdentity> inside;
  return tree_level(folder, std::string(), depth, max_depth, inside, stop);
}

std::expected<std::vector<FileNode>, std::string> list_directory_tree(
    const std::string& path, std::uint64_t max_depth, const std::stop_token& stop) {
  auto tree = build_file_tree(path, 0, max_depth, stop);
  // Cut short, the listing is only part of the tree: never answered as if it were all.
  if (stop.stop_requested()) return std::unexpected(std::string("cancelled"));
  if (!tree) return std::unexpected("无法读取目录");
  return std::move(*tree);
}
}  // namespace wh
