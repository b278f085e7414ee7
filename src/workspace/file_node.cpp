#include "workspace/file_node.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/json_text.hpp"
#include "platform/large_buffer.hpp"
#include "platform/text_rules.hpp"

namespace wh {
namespace {
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool has_ascii_upper(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

Json node_json(FileNode&& node) {
  Json json = Json::object();
  json["name"] = std::move(node.name);
  json["path"] = std::move(node.path);
  json["is_dir"] = node.is_dir;
  json["children"] = node.children ? file_nodes_json(std::move(*node.children)) : Json(nullptr);
  return json;
}
}  // namespace

void to_json(Json& json, const FileNode& node) {
  json = Json::object();
  json["name"] = node.name;
  json["path"] = node.path;
  json["is_dir"] = node.is_dir;
  json["children"] = node.children ? Json(*node.children) : Json(nullptr);
}

void to_json(Json& json, const WorkspaceInfo& info) {
  json = Json::object();
  json["path"] = info.path;
  json["name"] = info.name;
}

Json file_nodes_json(std::vector<FileNode>&& nodes) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(nodes.size());
  for (auto& node : nodes) list.push_back(node_json(std::move(node)));
  return list;
}

namespace {
// The text's size when nothing needs escaping, which is nearly always.
std::size_t plain_json_size(const std::vector<FileNode>& nodes) {
  constexpr std::size_t kFixed = sizeof(R"(,{"name":"","path":"","is_dir":false,"children":null})");
  std::size_t size = 2;
  for (const auto& node : nodes)
    size += kFixed + node.name.size() + node.path.size() +
            (node.children ? plain_json_size(*node.children) : 0);
  return size;
}
}  // namespace

void append_file_nodes_json(std::string& out, const std::vector<FileNode>& nodes) {
  // The whole text's room at once: a large listing is then written into memory taken once
  // (in huge pages where the system has them), not into a doubling buffer.
  if (out.empty()) {
    out.reserve(plain_json_size(nodes));
    prefer_huge_pages(out.data(), out.capacity());
  }
  out.push_back('[');
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    out += i == 0 ? R"({"name":)" : R"(,{"name":)";
    append_json_string(out, node.name);
    out += R"(,"path":)";
    append_json_string(out, node.path);
    out += node.is_dir ? R"(,"is_dir":true,"children":)" : R"(,"is_dir":false,"children":)";
    if (node.children) {
      append_file_nodes_json(out, *node.children);
    } else {
      out += "null";
    }
    out.push_back('}');
  }
  out.push_back(']');
}

std::string child_path(std::string_view folder, std::string_view name) {
  const bool separated = !folder.empty() && folder.back() == '/';
  std::string path;
  path.reserve(folder.size() + name.size() + 1);
  path.append(folder);
  if (!separated) path.push_back('/');
  path.append(name);
  return path;
}

std::string file_name_key(std::string_view name) {
  // ASCII maps to ASCII under the full mapping, so most names skip the Unicode library.
  if (!is_ascii(name)) return to_lower_unicode(name);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

bool compare_file_nodes(const FileNode& a, const FileNode& b) {
  if (a.is_dir != b.is_dir) return a.is_dir;
  return file_name_key(a.name) < file_name_key(b.name);
}

std::vector<std::uint32_t> file_node_order(const std::vector<FileNode>& nodes) {
  const std::size_t count = nodes.size();
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  if (count < 2) return order;
  // Keys are views: of the name itself when lower-casing leaves it alone, else of a lowered
  // copy. The copies are reserved up front so that no view moves while the sort runs.
  std::vector<std::string> lowered;
  lowered.reserve(count);
  std::vector<std::string_view> keys;
  keys.reserve(count);
  for (const auto& node : nodes) {
    if (is_ascii(node.name) && !has_ascii_upper(node.name)) {
      keys.emplace_back(node.name);
    } else {
      keys.emplace_back(lowered.emplace_back(file_name_key(node.name)));
    }
  }
  // Equal keys fall back to the listing position, which makes the sort stable.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (nodes[a].is_dir != nodes[b].is_dir) return nodes[a].is_dir;
    const int c = keys[a].compare(keys[b]);
    return c != 0 ? c < 0 : a < b;
  });
  return order;
}

void sort_file_nodes(std::vector<FileNode>& nodes) {
  if (nodes.size() < 2) return;
  const auto order = file_node_order(nodes);
  std::vector<FileNode> sorted;
  sorted.reserve(nodes.size());
  for (const auto index : order) sorted.push_back(std::move(nodes[index]));
  nodes = std::move(sorted);
}
}  // namespace wh
