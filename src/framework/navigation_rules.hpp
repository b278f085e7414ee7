#pragma once
// What may load in the web view: only the page's own origin. Qualifying link clicks on web,
// mail and telephone addresses open with the system handler instead.
#include <string_view>

namespace wh {

// The page's own scheme and origin, the only one the view ever shows.
inline constexpr const char* kPageScheme = "wrenhaven";
inline constexpr const char* kPageOrigin = "wrenhaven://localhost";

enum class NavigationVerdict { Allow, Refuse, OpenExternally };

struct NavigationRequest {
  std::string_view uri;
  std::string_view page_origin;  // e.g. "wrenhaven://localhost"
  bool new_window = false;       // target "_blank" or window.open
  bool link_click = false;
  unsigned mouse_button = 0;  // 1 = primary
  bool ctrl = false, shift = false, alt = false, meta = false;
  bool open_link_clicks = true;
};

NavigationVerdict decide_navigation(const NavigationRequest& request);
// Same origin as the page (scheme and host). A blank document is not: once the page has
// loaded, the view never leaves it, not even for about:blank.
bool is_page_origin(std::string_view uri, std::string_view page_origin);

}  // namespace wh
