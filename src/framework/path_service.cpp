#include <filesystem>

#include "framework/app_state.hpp"
#include "framework/path_rules.hpp"
#include "platform/profile_dir.hpp"

namespace wh {
namespace {
std::string text(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> texts(const Json& args) {
  std::vector<std::string> out;
  if (auto it = args.find("paths"); it != args.end() && it->is_array())
    for (const auto& p : *it)
      if (p.is_string()) out.push_back(p.get<std::string>());
  return out;
}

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
  s["join"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_join(texts(a)))); };
  s["normalize"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_normalize(text(a, "path")))); };
  s["dirname"] = [](const Json& a, const InvokeReply& r) { settle(r, path_dirname(text(a, "path"))); };
  s["basename"] = [](const Json& a, const InvokeReply& r) {
    settle(r, path_basename(text(a, "path"), text(a, "ext")));
  };
  s["extname"] = [](const Json& a, const InvokeReply& r) { settle(r, path_extname(text(a, "path"))); };
  s["is_absolute"] = [](const Json& a, const InvokeReply& r) { r.resolve(Json(path_is_absolute(text(a, "path")))); };
  s["resolve"] = [](const Json& a, const InvokeReply& r) {
    std::error_code ignored;
    r.resolve(Json(path_resolve(texts(a), std::filesystem::current_path(ignored).string())));
  };
  return s;
}

}  // namespace wh
