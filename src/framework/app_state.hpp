#pragma once
// The framework's inner state, shared by the window and the services; the bridge's part of it
// is the bridge's own (bridge/bridge_state.hpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "framework/bridge/bridge_state.hpp"
#include "framework/navigation_rules.hpp"
#include "framework/window_app.hpp"

namespace wh {

struct WindowApp::State : BridgeState {
  FrameworkOptions options;
  std::optional<AppContext> context;
  GtkWindow* window = nullptr;
  WebKitWebContext* web_context = nullptr;
  GdkEvent* last_press = nullptr;  // the press that a drag request continues; owned
  bool minimized = false;
  bool open_link_clicks = false;
  WindowEventHandler window_event_handler;
  LogHandler log_handler;
  std::string start_uri;
  std::vector<gint64> web_process_ends;  // monotonic times of the recent ones
  bool close_confirmed = false;          // the next close request closes the window
  guint close_answer_bound = 0;          // runs while the page has not answered a close request

  void notify(FrameworkWindowEvent event) const {
    if (window_event_handler) window_event_handler(event);
  }
};

// Service tables, each added by its own module.
PluginService window_service(WindowApp::State& state);
PluginService webview_service(WindowApp::State& state);
PluginService dialog_service(WindowApp::State& state);
PluginService opener_service(WindowApp::State& state);
PluginService fs_service();
PluginService path_service();
PluginService app_service(WindowApp::State& state);
PluginService event_service(WindowApp::State& state);

// The window's and the web view's own handlers, each job in a file of its own.
// navigation_policy.cpp: what the view may load.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer state);
// crash_reload.cpp: the page is loaded again when its web process ends.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer state);
// automation.cpp: a test driver's session.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer state);
// window_signals.cpp: the press a drag continues, size, focus, state and the window's end.
gboolean on_button_press(GtkWidget*, GdkEvent* event, gpointer state);
gboolean on_button_release(GtkWidget*, GdkEvent*, gpointer state);
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer state);
gboolean on_focus(GtkWidget*, GdkEvent*, gpointer state);
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer state);
void on_destroy(GtkWidget*, gpointer state);

// Closing the window (close_request.cpp): the delete-event handler, which asks the page first;
// the web view's close and a terminating signal, which are close requests too; the close once
// the page has settled (or nobody is asked); what is left of a request when the window goes.
gboolean on_close_request(GtkWidget*, GdkEvent*, gpointer state);
void on_web_view_close(WebKitWebView* view, gpointer state);
gboolean on_terminate_signal(gpointer state);
void close_window_now(WindowApp::State& state);
void forget_close_request(WindowApp::State& state);

// Opens an address with the system's default handler; the error text on failure.
std::expected<void, std::string> open_with_system(const std::string& uri);

}  // namespace wh
