/*
 * Answers a folder watch's poll. The tree from list_directory_tree is flattened to its paths and
 * hashed into a fingerprint, and the poll returns one of three things: null paths, added and
 * removed lists against the caller's last listing, or the full list. A process-wide deque, guarded
 * by one mutex, keeps the last listing of up to eight trees, keyed by path and depth. Each poll
 * whose tree differs from `since` replaces its tree's entry. The diff is only sent when `since`
 * matches the fingerprint stored there, so after eviction, or after another changed poll replaced
 * the entry, the full list goes back.
 */
#include "workspace/tree_poll.hpp"

#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "platform/json_text.hpp"
#include "workspace/file_tree.hpp"

namespace wh {
namespace {
// Pre-order walk: a node's path goes in before those of its children, and a node without children
// adds only itself.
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
  // Each byte goes into both hashes, the second seeing it offset by 0x5a (wrapping as an unsigned
  // char), so the two streams differ in input as well as in starting value.
  void add(unsigned char byte) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    a = (a ^ byte) * kPrime;
    b = (b ^ static_cast<unsigned char>(byte + 0x5a)) * kPrime;
  }
};
// The last listing of each watched tree: a poll that names its digest is answered with what
// changed since, a few paths instead of thousands.
struct SeenTree {
  std::string key;
  std::string fingerprint;
  std::vector<std::string> paths;
};
// Caps the cache: when a ninth tree arrives, the least recently polled one is dropped, since
// swap_seen moves each tree it meets to the back.
constexpr std::size_t kSeenTrees = 8;

// Built on first use; this mutex guards every access to seen_trees().
std::mutex& seen_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<SeenTree>& seen_trees() {
  static std::deque<SeenTree> trees;
  return trees;
}

// Moves `paths` in as the tree's last listing and gives back the one before, when its digest
// was `since`.
std::optional<std::vector<std::string>> swap_seen(const std::string& key,
                                                  const std::string& fingerprint,
                                                  std::vector<std::string> paths,
                                                  const std::optional<std::string>& since) {
  std::lock_guard lock(seen_mutex());
  auto& trees = seen_trees();
  std::optional<std::vector<std::string>> before;
  // A tree's entry is removed whether or not `since` matches, so each key has at most one entry
  // and the re-pushed one counts as the most recent.
  for (auto it = trees.begin(); it != trees.end(); ++it) {
    if (it->key != key) continue;
    // A stale or absent `since` leaves `before` empty, which makes the caller send the full list.
    if (since && it->fingerprint == *since) before = std::move(it->paths);
    trees.erase(it);
    break;
  }
  trees.push_back({key, fingerprint, std::move(paths)});
  if (trees.size() > kSeenTrees) trees.pop_front();
  return before;
}

void append_path_list(std::string& out, const std::vector<std::string_view>& paths) {
  out.push_back('[');
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string(out, paths[i]);
  }
  out.push_back(']');
}

// What `after` holds that `before` does not, in `after`'s order.
std::vector<std::string_view> missing_from(const std::vector<std::string>& after,
                                           const std::vector<std::string>& before) {
  // These are views into `before`'s strings, so both vectors must outlive the result, as they do
  // in poll_directory_tree.
  const std::unordered_set<std::string_view> known(before.begin(), before.end());
  std::vector<std::string_view> missing;
  for (const auto& path : after) {
    if (!known.contains(path)) missing.push_back(path);
  }
  return missing;
}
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
  // Two 16-digit hex words and the path count, so three paths end in "-3"; that is at most 53
  // characters, which fits the buffer.
  std::snprintf(text, sizeof text, "%016llx%016llx-%zu", static_cast<unsigned long long>(digest.a),
                static_cast<unsigned long long>(digest.b), paths.size());
  return text;
}

std::expected<std::string, std::string> poll_directory_tree(const std::string& path,
                                                            std::uint64_t max_depth,
                                                            const std::optional<std::string>& since,
                                                            const std::stop_token& stop) {
  // A listing error is returned as the poll's error and leaves the cache unchanged.
  auto listing = list_directory_tree(path, max_depth, stop);
  if (!listing) return std::unexpected(std::move(listing.error()));
  auto paths = tree_paths(*listing);
  const auto fingerprint = paths_fingerprint(paths);
  std::string out = R"({"fingerprint":)";
  append_json_string(out, fingerprint);
  // Unchanged tree: only the fingerprint goes back, and the cache is left as it was.
  if (since && *since == fingerprint) {
    out += R"(,"paths":null})";
    return out;
  }
  // The NUL keeps path and depth apart in the key, so one folder polled at two depths holds two
  // entries.
  const auto key = path + '\0' + std::to_string(max_depth);
  // `paths` is copied into the cache here because it is still needed below. Example: before [a,
  // a/b] and now [a, a/c] gives added ["a/c"] and removed ["a/b"].
  if (auto before = swap_seen(key, fingerprint, paths, since)) {
    out += R"(,"paths":null,"added":)";
    append_path_list(out, missing_from(paths, *before));
    out += R"(,"removed":)";
    append_path_list(out, missing_from(*before, paths));
    out += "}";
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
