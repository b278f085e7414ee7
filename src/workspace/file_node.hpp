#pragma once
// The records of the file commands, their order and their JSON form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"

namespace wh {
// One entry of a folder listing.
struct FileNode {
  std::string name;
  std::string path;
  bool is_dir = false;
  // Absent for files, for folders on the deepest level and for folders that cannot be listed.
  std::optional<std::vector<FileNode>> children;
};

// The description of a workspace folder.
struct WorkspaceInfo {
  std::string path;
  std::string name;
};

void to_json(Json& json, const FileNode& node);
void to_json(Json& json, const WorkspaceInfo& info);
// A listing as JSON, taking the strings over instead of copying them.
Json file_nodes_json(std::vector<FileNode>&& nodes);
// The same listing written straight as JSON text.
void append_file_nodes_json(std::string& out, const std::vector<FileNode>& nodes);

// The path of an entry of `folder`: a "/" goes between unless the folder already ends in one.
std::string child_path(std::string_view folder, std::string_view name);

// The name's ordering key: its full Unicode lower-case mapping.
std::string file_name_key(std::string_view name);
// Whether a comes before b: folders first, then keys compared as UTF-8 bytes.
bool compare_file_nodes(const FileNode& a, const FileNode& b);
// The positions of the nodes in that order, stable; each key is computed once.
std::vector<std::uint32_t> file_node_order(const std::vector<FileNode>& nodes);
// Stable sort in that order.
void sort_file_nodes(std::vector<FileNode>& nodes);
}  // namespace wh
