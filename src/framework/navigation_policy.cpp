// What the web view may load, decided by the navigation rules; qualifying link clicks open with
// the system handler instead.
#include "framework/app_state.hpp"
#include "framework/navigation_rules.hpp"

namespace wh {

// Settles navigation and new-window decisions itself and returns TRUE for them. Response decisions
// return FALSE so WebKit applies its default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto modifiers = webkit_navigation_action_get_modifiers(action);
  // Meta counts either the Meta or the Super modifier. A missing URI becomes empty, which matches
  // no rule and so is refused.
  NavigationRequest request{
      .uri = uri ? uri : "",
      .page_origin = kPageOrigin,
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .link_click = webkit_navigation_action_get_navigation_type(action) ==
                    WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      .mouse_button = webkit_navigation_action_get_mouse_button(action),
      .ctrl = (modifiers & GDK_CONTROL_MASK) != 0,
      .shift = (modifiers & GDK_SHIFT_MASK) != 0,
      .alt = (modifiers & GDK_MOD1_MASK) != 0,
      .meta = (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
      .open_link_clicks = st.open_link_clicks,
  };
  switch (decide_navigation(request)) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::OpenExternally:
      // The view does not load the link; the system handler opens it instead, and a failure to
      // open is ignored.
      webkit_policy_decision_ignore(decision);
      (void)open_with_system(request.uri.data());
      break;
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

}  // namespace wh
