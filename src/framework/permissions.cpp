/*
 * Holds the fixed list of operation names the framework knows, plus three checks built on a grant.
 * validate_grant rejects a grant that names no window or lists an operation outside the catalogue.
 * check_plugin_request allows one request only when the window, the page's locality and the
 * operation all match the grant. opener_url_allowed matches URLs against the grant's exact or
 * trailing-star patterns. Only validation consults the catalogue; request checks search the
 * grant's own operation list.
 */
#include "framework/permissions.hpp"

#include <algorithm>
#include <array>

namespace wh {

// A function-local static constexpr array, so the returned span stays valid for the whole run of
// the program.
std::span<const std::string_view> permission_catalogue() {
  static constexpr auto kCatalogue = std::to_array<std::string_view>({
      // windows
      "window|close", "window|minimize", "window|maximize", "window|unmaximize",
      "window|toggle_maximize", "window|internal_toggle_maximize", "window|start_dragging",
      "window|start_resize_dragging", "window|get_all_windows", "window|scale_factor",
      "window|inner_position", "window|outer_position", "window|inner_size", "window|outer_size",
      "window|is_fullscreen", "window|is_minimized", "window|is_maximized", "window|is_focused",
      "window|is_decorated", "window|is_resizable", "window|is_maximizable",
      "window|is_minimizable", "window|is_closable", "window|is_visible", "window|is_enabled",
      "window|is_always_on_top", "window|title", "window|theme", "window|current_monitor",
      "window|primary_monitor", "window|monitor_from_point", "window|available_monitors",
      "window|cursor_position", "window|set_title", "window|create", "window|destroy",
      "window|show", "window|hide", "window|set_size", "window|set_position",
      "window|set_fullscreen", "window|set_always_on_top", "window|set_decorations",
      "window|set_focus",
      // web views
      "webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
      "webview|internal_toggle_devtools", "webview|create_webview", "webview|create_webview_window",
      "webview|set_webview_size", "webview|webview_close",
      // application
      "app|version", "app|name", "app|framework_version", "app|identifier", "app|bundle_type",
      "app|register_listener", "app|remove_listener", "app|app_show", "app|app_hide",
      // events
      "event|listen", "event|unlisten", "event|emit", "event|emit_to",
      // images
      "image|new", "image|from_bytes", "image|from_path", "image|rgba", "image|size",
      // menus
      "menu|new", "menu|append", "menu|prepend", "menu|insert", "menu|remove", "menu|remove_at",
      "menu|items", "menu|get", "menu|popup", "menu|create_default", "menu|set_as_app_menu",
      "menu|set_as_window_menu", "menu|text", "menu|set_text", "menu|is_enabled",
      "menu|set_enabled", "menu|set_accelerator", "menu|set_as_windows_menu_for_nsapp",
      "menu|set_as_help_menu_for_nsapp", "menu|is_checked", "menu|set_checked", "menu|set_icon",
      // paths
      "path|resolve_directory", "path|resolve", "path|normalize", "path|join", "path|dirname",
      "path|extname", "path|basename", "path|is_absolute", "path|home_dir",
      // resources
      "resources|close",
      // tray
      "tray|new", "tray|get_by_id", "tray|remove_by_id", "tray|set_icon", "tray|set_menu",
      "tray|set_tooltip", "tray|set_title", "tray|set_visible", "tray|set_temp_dir_path",
      "tray|set_icon_as_template", "tray|set_show_menu_on_left_click",
      // dialogs
      "dialog|message", "dialog|ask", "dialog|confirm", "dialog|open", "dialog|save",
      // file system
      "fs|exists", "fs|mkdir", "fs|read_dir", "fs|read_file", "fs|read_text_file",
      "fs|read_text_file_lines", "fs|read_text_file_lines_next", "fs|remove", "fs|rename",
      "fs|write_text_file", "fs|write_file", "fs|copy_file", "fs|stat", "fs|lstat",
      "fs|truncate", "fs|watch", "fs|unwatch",
      // opener
      "opener|open_url", "opener|reveal_item_in_dir", "opener|open_path",
  });
  return kCatalogue;
}

std::expected<void, std::string> validate_grant(const Grant& grant) {
  // The window is checked before any operation, so a grant with no window reports this error even
  // if its operations are also unknown.
  if (grant.window.empty()) return std::unexpected(std::string("grant names no window"));
  const auto catalogue = permission_catalogue();
  // A linear search for each operation; the first unknown one stops the loop and is named in the
  // error.
  for (const auto& op : grant.operations) {
    if (std::ranges::find(catalogue, std::string_view(op)) == catalogue.end())
      return std::unexpected("unknown permission " + op);
  }
  return {};
}

std::expected<void, std::string> check_plugin_request(const Grant& grant, std::string_view window,
                                                      bool local_page, std::string_view operation) {
  // All three conditions must hold: the exact window name, a local page unless local_pages_only is
  // false, and the operation listed verbatim. For example, window "main" with local_page false and
  // local_pages_only true is refused even for a granted operation.
  const bool granted =
      window == grant.window && (local_page || !grant.local_pages_only) &&
      std::ranges::find(grant.operations, operation) != grant.operations.end();
  if (granted) return {};
  // The operation is quoted as given, so operation "x" yields "plugin:x not allowed".
  return std::unexpected("plugin:" + std::string(operation) + " not allowed");
}

bool opener_url_allowed(const Grant& grant, std::string_view url) {
  // An empty pattern list allows no URL, because any_of over an empty range is false.
  return std::ranges::any_of(grant.opener_url_patterns, [&](const std::string& pattern) {
    if (pattern.ends_with('*')) return url.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1));
    return url == pattern;
  });
}

}  // namespace wh
