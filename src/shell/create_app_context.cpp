/*
 * Turns the build-time configuration constants into the application context: product identity, one
 * window, the content policy, the window's permission grant and its icon. Each check throws
 * std::runtime_error, so a malformed constant stops start-up before the window is built.
 */
#include "shell/create_app_context.hpp"

#include <stdexcept>

#include "config/app_config.hpp"
#include "framework/permissions.hpp"

// Start and one-past-end of the embedded icon pixels; their difference is the byte count.
extern "C" const unsigned char wh_window_icon_rgba[];
extern "C" const unsigned char wh_window_icon_rgba_end[];

namespace wh {
namespace {
// Accepts exactly three runs of decimal digits joined by dots and nothing else: "1.20.3" gives 1,
// 20 and 3, while "1.2", "1.2.3-rc" and "v1.2.3" throw.
SemanticVersion parse_version(std::string_view text) {
  SemanticVersion v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t i = 0;
  for (auto* part : parts) {
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == i) throw std::runtime_error("unparsable version");
    *part = std::stoi(std::string(text.substr(i, end - i)));
    // Only the first two parts must be followed by a dot; the patch must end the text.
    if (part != parts[2]) {
      if (end >= text.size() || text[end] != '.') throw std::runtime_error("unparsable version");
      ++end;
    } else if (end != text.size()) {
      throw std::runtime_error("unparsable version");
    }
    i = end;
  }
  return v;
}
}  // namespace

AppContext build_app_context(PageFileTable pages) {
  AppContext context{.pages = pages};
  context.product = {std::string(config::kProductName), std::string(config::kVersion),
                     parse_version(config::kVersion), std::string(config::kIdentifier),
                     std::string(config::kDevUrl)};
  if (!context.product.dev_url.starts_with("http://")) throw std::runtime_error("bad development address");

  WindowSettings window;
  window.label = config::kWindowLabel;
  window.title = config::kWindowTitle;
  window.page = config::kWindowPage;
  window.width = config::kWindowWidth;
  window.height = config::kWindowHeight;
  context.windows.push_back(window);
  context.content_policy = config::kContentPolicy;

  context.grant.window = config::kWindowLabel;
  context.grant.operations.assign(config::kGrantedOperations.begin(), config::kGrantedOperations.end());
  context.grant.opener_url_patterns.assign(config::kOpenerUrlPatterns.begin(),
                                           config::kOpenerUrlPatterns.end());
  if (auto valid = validate_grant(context.grant); !valid) throw std::runtime_error(valid.error());

  context.icon = {{wh_window_icon_rgba, static_cast<std::size_t>(wh_window_icon_rgba_end - wh_window_icon_rgba)}, 32, 32};
  // A 32 by 32 RGBA image is 32*32*4 = 4096 bytes; any other embedded size is refused.
  if (context.icon.rgba.size() != 32 * 32 * 4) throw std::runtime_error("bad window icon");
  return context;
}

AppContext create_app_context(PageFileTable pages) { return build_app_context(pages); }

}  // namespace wh
