#pragma once
// Everything the window application needs before it opens its window. Built once, read-only.
#include <span>
#include <string>
#include <vector>

#include "framework/page_files.hpp"

namespace wh {

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
};

struct ProductValues {
  std::string name;
  std::string version;
  SemanticVersion semver;
  std::string identifier;
  std::string dev_url;
};

struct WindowSettings {
  std::string label;
  std::string title;
  std::string page;
  double width = 800, height = 600;
  bool decorations = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, focused = true, focusable = true;
  bool shadow = true;
  bool drag_drop = true;
  bool center = false, fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, content_protected = false,
       skip_taskbar = false;
};

// Operations are "<service>|<operation>"; URL patterns end in "*" for "anything".
struct Grant {
  std::string window;
  bool local_pages_only = true;
  std::vector<std::string> operations;
  std::vector<std::string> opener_url_patterns;
  std::vector<std::string> fs_scope;  // no path is admitted when empty
};

struct WindowIcon {
  std::span<const unsigned char> rgba;
  int width = 0, height = 0;
};

struct AppContext {
  ProductValues product;
  std::vector<WindowSettings> windows;
  std::string content_policy;
  PageFileTable pages;
  WindowIcon icon;
  Grant grant;
};

}  // namespace wh
