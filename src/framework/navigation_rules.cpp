/*
 * Decides from a navigation's URI, click and modifier details whether the web view loads it,
 * refuses it or hands it to the system handler.
 */
#include "framework/navigation_rules.hpp"

namespace wh {

bool is_page_origin(std::string_view uri, std::string_view page_origin) {
  if (!uri.starts_with(page_origin)) return false;
  const auto rest = uri.substr(page_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationVerdict decide_navigation(const NavigationRequest& r) {
  const bool opener_scheme = r.uri.starts_with("http://") || r.uri.starts_with("https://") ||
                             r.uri.starts_with("mailto:") || r.uri.starts_with("tel:");
  const bool qualifying_click = r.open_link_clicks && r.link_click && r.mouse_button == 1 &&
                                !r.meta && !r.alt && (r.new_window || r.ctrl || r.shift);
  if (qualifying_click && opener_scheme) return NavigationVerdict::OpenExternally;
  // A new window is never allowed, even for the page's own origin.
  if (!r.new_window && is_page_origin(r.uri, r.page_origin)) return NavigationVerdict::Allow;
  return NavigationVerdict::Refuse;
}

}  // namespace wh
