/*
 * Lets the page open URLs with the system handler and show files in the file manager. open_url
 * passes the URL through the permission grant check before open_with_system. reveal_item_in_dir
 * checks that the path exists, asks the file manager over D-Bus, and falls back to opening the
 * containing folder. Each failure rejects the reply with a message.
 */
#include <memory>

#include "framework/app_state.hpp"
#include "framework/permissions.hpp"

namespace wh {
namespace {
using St = WindowApp::State;

std::string path_arg(const Json& args) {
  auto it = args.find("path");
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The file manager's own interface first, so the item is selected; else its folder opens.
std::expected<void, std::string> reveal(const std::string& path) {
  // g_filename_to_uri fails for relative paths, which are then rejected as invalid.
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr),
                                               &g_free);
  if (!uri) return std::unexpected("invalid path: " + path);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus != nullptr) {
    const gchar* uris[] = {uri.get(), nullptr};
    // Waits up to 3000 ms for the file manager to answer.
    GVariant* result = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    g_object_unref(bus);
    if (result != nullptr) {
      g_variant_unref(result);
      return {};
    }
  }
  // Any D-Bus failure, whether from the bus or from the call, ends up here with its error
  // discarded, and the containing folder opens instead.
  if (error) g_error_free(error);
  std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(path.c_str()), &g_free);
  std::unique_ptr<char, decltype(&g_free)> dir_uri(g_filename_to_uri(dir.get(), nullptr, nullptr),
                                                   &g_free);
  if (!dir_uri) return std::unexpected("invalid path: " + path);
  return open_with_system(dir_uri.get());
}
}  // namespace

std::expected<void, std::string> open_with_system(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  // Uses GLib's message when one is given.
  std::string text = error ? error->message : "cannot open " + uri;
  if (error) g_error_free(error);
  return std::unexpected(text);
}

PluginService opener_service(St& st) {
  PluginService s;
  s["open_url"] = [&st](const Json& args, const InvokeReply& r) {
    auto it = args.find("url");
    const auto url = it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
    // A missing or non-string url is checked as the empty string.
    if (!opener_url_allowed(*st.grant, url))
      return r.reject(Json("Not allowed to open url " + url));
    auto opened = open_with_system(url);
    opened ? r.resolve(nullptr) : r.reject(Json(opened.error()));
  };
  s["reveal_item_in_dir"] = [](const Json& args, const InvokeReply& r) {
    const auto path = path_arg(args);
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
      return r.reject(Json("path does not exist: " + path));
    auto shown = reveal(path);
    shown ? r.resolve(nullptr) : r.reject(Json(shown.error()));
  };
  return s;
}

}  // namespace wh
