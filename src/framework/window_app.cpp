// Builds the window, its web view and their web context, and connects their signals: the
// bridge's to the bridge (bridge/), the window's own jobs to their files (app_state.hpp).
#include "framework/window_app.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

#include "framework/app_state.hpp"
#include "framework/bench_probe.hpp"
#include "framework/bridge/document_reset.hpp"
#include "framework/bridge/event_delivery.hpp"
#include "framework/bridge/page_messages.hpp"
#include "framework/bridge/script_message.hpp"
#include "framework/bridge/side_channel.hpp"
#include "framework/bridge/bridge_script.hpp"
#include "framework/key_probe.hpp"
#include "framework/page_scheme.hpp"
#include "framework/permissions.hpp"

namespace wh {
namespace {
// Data and cache go under per-user directories named after the app; the context takes its own
// reference to the data manager, so ours is dropped at once.
WebKitWebContext* make_web_context(WindowApp::State& st) {
  std::unique_ptr<gchar, decltype(&g_free)> data_dir(
      g_build_filename(g_get_user_data_dir(), "wrenhaven-desktop", nullptr), &g_free);
  std::unique_ptr<gchar, decltype(&g_free)> cache_dir(
      g_build_filename(g_get_user_cache_dir(), "wrenhaven-desktop", nullptr), &g_free);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the page scheme secure and CORS-enabled lets the engine treat the page's origin as
  // secure and apply CORS to its requests; the scheme's handler is registered right after, on the
  // same context.
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  register_page_scheme(context, st);
  use_side_channel(context);

  // Automation is allowed only when the options ask for it; the handler then receives the whole
  // window state.
  if (st.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &st);
  }
  return context;
}

WebKitWebView* make_web_view(WindowApp::State& st) {
  // The bridge's handlers get only the BridgeState view of the same state, while the window's own
  // handlers get all of it.
  BridgeState& bridge = st;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // A null world name puts the "wrenhaven" handler in the page's default script world; with the
  // reply variant, each message the page posts is answered through the handler's reply.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "wrenhaven",
                                                                         nullptr);
#ifdef WH_BENCH_PROBES
  add_bench_probe(content, "wrenhaven");  // inert unless a benchmark asks
#endif
  g_signal_connect(content, "script-message-with-reply-received::wrenhaven",
                   G_CALLBACK(on_script_message), &bridge);
  // Injected into the top frame at document start, so the bridge script runs before any of the
  // page's own scripts; the null lists mean no URL filtering.
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // The web context and the content manager are construct-only properties of a web view, so they
  // must be given here; the view keeps its own reference to the content manager, hence the unref
  // below.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", st.web_context, "user-content-manager", content,
      "is-controlled-by-automation", st.options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The terminal's Ctrl+Shift+V reads the clipboard; only the page's own origin ever loads.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Console output goes to stdout only when WRENHAVEN_CONSOLE is set, whatever its value.
  if (std::getenv("WRENHAVEN_CONSOLE") != nullptr)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &st);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &st);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), &st);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &bridge);
  g_signal_connect(view, "close", G_CALLBACK(on_web_view_close), &st);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &st);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_user_message), &bridge);
  return view;
}

// Needs st.webview and st.context set first: the view is packed into the window and the icon is
// read from the context.
void make_window(WindowApp::State& st, const WindowSettings& ws) {
  st.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(st.window, ws.title.c_str());
  gtk_window_set_default_size(st.window, static_cast<int>(ws.width), static_cast<int>(ws.height));
  gtk_window_set_decorated(st.window, ws.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(st.window, ws.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(st.window, ws.closable ? TRUE : FALSE);
  gtk_window_set_accept_focus(st.window, ws.focusable ? TRUE : FALSE);
  gtk_window_set_keep_above(st.window, ws.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(st.window, ws.skip_taskbar ? TRUE : FALSE);
  if (ws.center) gtk_window_set_position(st.window, GTK_WIN_POS_CENTER);

  const auto& icon = st.context->icon;
  if (!icon.rgba.empty()) {
    // The bytes are wrapped, not copied, so icon.rgba must stay unchanged while the window holds
    // the pixbuf; the row stride is four bytes per pixel, e.g. a 32-pixel-wide icon has 128-byte
    // rows.
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(st.window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }

  gtk_container_add(GTK_CONTAINER(st.window), GTK_WIDGET(st.webview));
  g_signal_connect(st.window, "delete-event", G_CALLBACK(on_close_request), &st);
  g_signal_connect(st.window, "configure-event", G_CALLBACK(on_configure), &st);
  g_signal_connect(st.window, "focus-in-event", G_CALLBACK(on_focus), &st);
  g_signal_connect(st.window, "window-state-event", G_CALLBACK(on_window_state), &st);
  g_signal_connect(st.window, "destroy", G_CALLBACK(on_destroy), &st);
#ifdef WH_BENCH_PROBES
  add_key_probe(GTK_WIDGET(st.window));  // inert unless a benchmark asks
#endif
  // Maximize and fullscreen come last, once the window is fully set up.
  if (ws.maximized) gtk_window_maximize(st.window);
  if (ws.fullscreen) gtk_window_fullscreen(st.window);
}
}  // namespace

WindowApp::WindowApp(Key) : state_(std::make_unique<State>()) {}

WindowApp::~WindowApp() {
  // The last button press is a copy owned by the state, freed here.
  if (state_ && state_->last_press) gdk_event_free(state_->last_press);
}

std::expected<std::unique_ptr<WindowApp>, std::string> WindowApp::build(int& argc, char**& argv,
                                                                        FrameworkOptions options) {
  // Fails when no display can be opened; nothing else is built then.
  if (!gtk_init_check(&argc, &argv)) return std::unexpected(std::string("cannot open display"));
  auto app = std::make_unique<WindowApp>(Key{});
  auto* st = app->state_.get();
  st->options = options;
  // The event queue exists before the services that are given the state.
  st->events = make_event_queue(*st);
  st->services.emplace("window", window_service(*st));
  st->services.emplace("webview", webview_service(*st));
  st->services.emplace("path", path_service());
  st->services.emplace("app", app_service(*st));
  st->services.emplace("event", event_service(*st));
  return app;
}

void WindowApp::add_opener_plugin(bool open_link_clicks) {
  state_->open_link_clicks = open_link_clicks;
  state_->services.emplace("opener", opener_service(*state_));
}
void WindowApp::add_dialog_plugin() {
  state_->services.emplace("dialog", dialog_service(*state_));
}
void WindowApp::add_fs_plugin() {
  state_->services.emplace("fs", fs_service());
}
void WindowApp::set_command_handler(InvokeHandler handler) {
  state_->command_handler = std::move(handler);
}
void WindowApp::set_window_event_handler(WindowEventHandler handler) {
  state_->window_event_handler = std::move(handler);
}
void WindowApp::set_log_handler(LogHandler handler) {
  state_->log_handler = std::move(handler);
}

EventSink WindowApp::event_sink() {
  // A weak pointer, so a sink that outlives the app pushes nothing. Each message is a JSON array
  // of name and payload: event "x" with payload {"a":1} becomes ["x",{"a":1}]; payload_json is
  // inserted as is, so it must already be valid JSON.
  std::weak_ptr<EventQueue> queue = state_->events;
  return [queue](const std::string& event, const std::string& payload_json,
                 const EventWithdrawn& withdrawn) {
    if (auto q = queue.lock())
      q->push("[" + dump_json(Json(event)) + "," + payload_json + "]", withdrawn);
  };
}

// Only the first configured window is built. The grant is checked before anything is made, and
// st.grant points into the stored context, so the context must not be replaced afterwards.
std::expected<void, std::string> WindowApp::run(AppContext context) {
  auto& st = *state_;
  if (context.windows.empty()) return std::unexpected(std::string("no window configured"));
  if (auto valid = validate_grant(context.grant); !valid) return std::unexpected(valid.error());
  st.context.emplace(std::move(context));
  st.grant = &st.context->grant;
  const WindowSettings ws = st.context->windows.front();

  // Order matters: the view needs the web context, and the window needs the view.
  st.web_context = make_web_context(st);
  st.webview = make_web_view(st);
  make_window(st, ws);

  // "index.html" maps to the origin's root; any other page, e.g. "settings.html", becomes
  // kPageOrigin followed by "/settings.html".
  st.start_uri = std::string(kPageOrigin) + "/" + (ws.page == "index.html" ? "" : ws.page);
  webkit_web_view_load_uri(st.webview, st.start_uri.c_str());
  // Termination signals are handled on the main loop, with the whole state passed to the handler.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_terminate_signal, &st);
  if (ws.visible) gtk_widget_show_all(GTK_WIDGET(st.window));
  if (ws.focused) gtk_window_present(st.window);
  // Blocks until the main loop is quit, then reports success.
  gtk_main();
  return {};
}

}  // namespace wh
