/*
 * Every value is an inline constexpr string_view, double or std::array, fixed at compile time with
 * a single definition however many files include the header. Alongside the product values, the
 * header holds the window's page and size, the content policy string handed to the page, a flat
 * list of "module|operation" names, and the schemes the opener accepts. Nothing here is computed
 * or read at run time.
 */
#pragma once
// The application's build-time configuration: product values, the one window, the page's
// content policy and the grant of window "main".
#include <array>
#include <string_view>

namespace wh::config {

inline constexpr std::string_view kProductName = "wrenhaven-desktop";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "app.fernlow.wrenhaven-desktop";
// The development address uses the loopback host by name, the same form the connect-src entries of
// the policy admit at any port over ws and http.
inline constexpr std::string_view kDevUrl = "http://localhost:5173";

// The grant list below belongs to the window with this label, so the two must stay in step.
inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "WrenHaven";
inline constexpr std::string_view kWindowPage = "index.html";
// Initial size as doubles; no unit is fixed here.
inline constexpr double kWindowWidth = 800;
inline constexpr double kWindowHeight = 600;

// The loopback host by name, as the page addresses the back end; the numeric address is not
// admitted.
inline constexpr std::string_view kContentPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' ws://localhost:* http://localhost:*";

// Each entry is a module name and an operation name joined by '|'. std::to_array deduces the
// length from the list, so adding or removing a name needs no count to be changed.
inline constexpr auto kGrantedOperations = std::to_array<std::string_view>({
    "window|close", "window|destroy", "window|minimize", "window|maximize", "window|unmaximize",
    "window|toggle_maximize", "window|internal_toggle_maximize", "window|start_dragging",
    "window|start_resize_dragging", "window|get_all_windows", "window|scale_factor",
    "window|inner_position", "window|outer_position", "window|inner_size", "window|outer_size",
    "window|is_fullscreen", "window|is_minimized", "window|is_maximized", "window|is_focused",
    "window|is_decorated", "window|is_resizable", "window|is_maximizable", "window|is_minimizable",
    "window|is_closable", "window|is_visible", "window|is_enabled", "window|is_always_on_top",
    "window|title", "window|theme", "window|current_monitor", "window|primary_monitor",
    "window|monitor_from_point", "window|available_monitors", "window|cursor_position",
    "webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
    "webview|internal_toggle_devtools",
    "app|version", "app|name", "app|framework_version", "app|identifier", "app|bundle_type",
    "app|register_listener", "app|remove_listener",
    "event|listen", "event|unlisten", "event|emit", "event|emit_to",
    "image|new", "image|from_bytes", "image|from_path", "image|rgba", "image|size",
    "menu|new", "menu|append", "menu|prepend", "menu|insert", "menu|remove", "menu|remove_at",
    "menu|items", "menu|get", "menu|popup", "menu|create_default", "menu|set_as_app_menu",
    "menu|set_as_window_menu", "menu|text", "menu|set_text", "menu|is_enabled", "menu|set_enabled",
    "menu|set_accelerator", "menu|set_as_windows_menu_for_nsapp", "menu|set_as_help_menu_for_nsapp",
    "menu|is_checked", "menu|set_checked", "menu|set_icon",
    "path|resolve_directory", "path|resolve", "path|normalize", "path|join", "path|dirname",
    "path|extname", "path|basename", "path|is_absolute", "path|home_dir",
    "resources|close",
    "tray|new", "tray|get_by_id", "tray|remove_by_id", "tray|set_icon", "tray|set_menu",
    "tray|set_tooltip", "tray|set_title", "tray|set_visible", "tray|set_temp_dir_path",
    "tray|set_icon_as_template", "tray|set_show_menu_on_left_click",
    "dialog|message", "dialog|ask", "dialog|confirm", "dialog|open", "dialog|save",
    "fs|exists", "fs|mkdir", "fs|read_dir", "fs|read_file", "fs|read_text_file",
    "fs|read_text_file_lines", "fs|read_text_file_lines_next", "fs|remove", "fs|rename",
    "fs|write_text_file", "fs|watch",
    "opener|open_url", "opener|reveal_item_in_dir",
});

// Four scheme patterns, each ending in a '*' wildcard: mailto, tel, http and https, and no others.
inline constexpr auto kOpenerUrlPatterns =
    std::to_array<std::string_view>({"mailto:*", "tel:*", "http://*", "https://*"});

}  // namespace wh::config
