/*
 * Builds the table of path operations the page can invoke. Each entry reads its string arguments
 * from the request JSON, passes them to the path rules or to GLib, and settles the reply by
 * resolving or rejecting it. A missing or non-string argument reads as an empty string, so
 * malformed input reaches the rules instead of failing here.
 */
#include <glib.h>

#include <filesystem>
#include <string_view>

#include "framework/app_state.hpp"
#include "framework/path_rules.hpp"
#include "platform/profile_dir.hpp"

namespace wh {
namespace {
// An absent key and a non-string value both give "", so {"path": 5} acts like {"path": ""}.
std::string text(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps only the string members of "paths", in order: ["a", 1, "b"] gives {"a", "b"}. A missing or
// non-array "paths" gives an empty list.
std::vector<std::string> texts(const Json& args) {
  std::vector<std::string> out;
  if (auto it = args.find("paths"); it != args.end() && it->is_array())
    for (const auto& p : *it)
      if (p.is_string()) out.push_back(p.get<std::string>());
  return out;
}

// Resolves with the value or rejects with the error text, so each rule that returns an expected
// settles the reply through one branch.
void settle(const InvokeReply& r, const std::expected<std::string, std::string>& result) {
  result ? r.resolve(Json(*result)) : r.reject(Json(result.error()));
}
}  // namespace

PluginService path_service() {
  PluginService s;
  s["home_dir"] = [](const Json&, const InvokeReply& r) {
    auto home = profile_folder();
    home ? r.resolve(Json(*home)) : r.reject(Json("unknown path: home folder"));
  };
  // Only the documents folder is asked for; one the user has not configured (or set to the home
  // folder, which switches it off) is unknown, and the page falls back to ~/Documents.
  s["resolve_directory"] = [](const Json& a, const InvokeReply& r) {
    const auto which = text(a, "directory");
    // Any other name, including an empty or missing one, is rejected with that name appended.
    if (which != "document") return r.reject(Json("unknown path: " + which));
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const char* home = g_get_home_dir();
    if (documents == nullptr || (home != nullptr && std::string_view(documents) == home))
      return r.reject(Json(std::string("unknown path: document folder")));
    r.resolve(Json(std::string(documents)));
  };
  s["join"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_join(texts(a)))); };
  s["normalize"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_normalize(text(a, "path")))); };
  s["dirname"] = [](const Json& a, const InvokeReply& r) { settle(r, path_dirname(text(a, "path"))); };
  s["basename"] = [](const Json& a, const InvokeReply& r) {
    settle(r, path_basename(text(a, "path"), text(a, "ext")));
  };
  s["extname"] = [](const Json& a, const InvokeReply& r) { settle(r, path_extname(text(a, "path"))); };
  s["is_absolute"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_is_absolute(text(a, "path")))); };
  s["resolve"] = [](const Json& a, const InvokeReply& r) {
    // If current_path fails it returns an empty path, and path_resolve then receives "" as the
    // current folder.
    std::error_code ignored;
    r.resolve(Json(path_resolve(texts(a), std::filesystem::current_path(ignored).string())));
  };
  return s;
}

}  // namespace wh
