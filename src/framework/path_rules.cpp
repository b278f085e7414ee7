/*
 * POSIX-style path helpers that join, normalise, split a path into folder, name and extension, and
 * resolve it against a working directory. Join and resolve build on normalise. The name helpers
 * use std::filesystem and report missing parts as errors.
 */
#include "framework/path_rules.hpp"

#include <filesystem>

namespace wh {

std::string path_join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // An absolute part discards everything before it, so {"a", "/b", "c"} gives "/b/c".
    if (part.front() == '/') {
      out = part;
    } else {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
  }
  return path_normalize(out);
}

std::string path_normalize(const std::string& path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= also reads the piece after the last slash, which is empty for a trailing slash.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    // ".." cancels the previous name. A leading ".." stays in a relative path and is dropped at
    // the root, so "a/../../b" gives "../b" and "/../x" gives "/x".
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

std::expected<std::string, std::string> path_dirname(const std::string& path) {
  const auto p = std::filesystem::path(path);
  // "a" and "/" have no parent, while "/a" gives "/".
  if (!p.has_parent_path() || p == p.root_path()) return std::unexpected("path has no parent: " + path);
  return p.parent_path().string();
}

std::expected<std::string, std::string> path_basename(const std::string& path, const std::string& ext) {
  std::string name = std::filesystem::path(path).filename().string();
  if (name.empty()) return std::unexpected("path has no file name: " + path);
  if (!ext.empty()) {
    const std::string suffix = ext.front() == '.' ? ext : "." + ext;
    // The suffix is removed only when something remains, so ".txt" with ext "txt" stays whole.
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  }
  return name;
}

std::expected<std::string, std::string> path_extname(const std::string& path) {
  const auto ext = std::filesystem::path(path).extension().string();
  // "a." yields "." and ".bashrc" yields nothing, and both are rejected; "a.tar.gz" gives "gz".
  if (ext.size() < 2) return std::unexpected("path has no extension: " + path);
  return ext.substr(1);
}

bool path_is_absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string path_resolve(const std::vector<std::string>& parts, const std::string& cwd) {
  // cwd comes first, so an absolute part overrides it.
  std::vector<std::string> all{cwd};
  all.insert(all.end(), parts.begin(), parts.end());
  return path_join(all);
}

}  // namespace wh
