#pragma once
// POSIX path arithmetic for the page's path service.
#include <expected>
#include <string>
#include <vector>

namespace wh {
std::string path_join(const std::vector<std::string>& parts);
// Removes "." and empty components and resolves ".." lexically; "" becomes ".".
std::string path_normalize(const std::string& path);
std::expected<std::string, std::string> path_dirname(const std::string& path);
std::expected<std::string, std::string> path_basename(const std::string& path, const std::string& ext);
std::expected<std::string, std::string> path_extname(const std::string& path);
bool path_is_absolute(const std::string& path);
// Joins onto the current folder and normalises.
std::string path_resolve(const std::vector<std::string>& parts, const std::string& cwd);
}  // namespace wh
