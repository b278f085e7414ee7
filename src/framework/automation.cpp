// A test driver's automation session drives the main web view, under the product's name.
#include "framework/app_state.hpp"

namespace wh {
namespace {
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WindowApp::State*>(data)->webview;
}
}  // namespace

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, st.context->product.name.c_str());
  const auto& v = st.context->product.semver;
  webkit_application_info_set_version(info, v.major, v.minor, v.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &st);
}

}  // namespace wh
