#include "workspace/tree_poll.hpp"

#include <cstdio>

#include "platform/json_text.hpp"
#include "workspace/file_tree.hpp"

namespace wh {
namespace {
void collect(const std::vector<FileNode>& nodes, std::vector<std::string>& into) {
  for (const auto& node : nodes) {
    into.push_back(node.path);
    if (node.children) collect(*node.children, into);
  }
}

// FNV-1a, 64 bits, two different offsets: a collision would need both to agree.
struct Digest {
  std::uint64_t a = 0xcbf29ce484222325ULL;
  std::uint64_t b = 0x84222325cbf29ce4ULL;
  void add(unsigned char byte) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    a = (a ^ byte) * kPrime;
    b = (b ^ static_cast<unsigned char>(byte + 0x5a)) * kPrime;
  }
};
}  // namespace

std::vector<std::string> tree_paths(const std::vector<FileNode>& nodes) {
  std::vector<std::string> paths;
  collect(nodes, paths);
  return paths;
}

std::string paths_fingerprint(const std::vector<std::string>& paths) {
  Digest digest;
  for (const auto& path : paths) {
    for (const char c : path) digest.add(static_cast<unsigned char>(c));
    digest.add(0);  // no path holds NUL, so the boundaries count too
  }
  char text[64];
  std::snprintf(text, sizeof text, "%016llx%016llx-%zu", static_cast<unsigned long long>(digest.a),
                static_cast<unsigned long long>(digest.b), paths.size());
  return text;
}

std::expected<std::string, std::string> poll_directory_tree(
    const std::string& path, std::uint64_t max_depth, const std::optional<std::string>& since,
    const std::stop_token& stop) {
  auto listing = list_directory_tree(path, max_depth, stop);
  if (!listing) return std::unexpected(std::move(listing.error()));
  const auto paths = tree_paths(*listing);
  const auto fingerprint = paths_fingerprint(paths);
  std::string out = R"({"fingerprint":)";
  append_json_string(out, fingerprint);
  if (since && *since == fingerprint) {
    out += R"(,"paths":null})";
    return out;
  }
  out += R"(,"paths":[)";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string(out, paths[i]);
  }
  out += "]}";
  return out;
}
}  // namespace wh
