#include "framework/window_app.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

#include "framework/app_state.hpp"
#include "framework/bench_probe.hpp"
#include "framework/bridge/bridge_script.hpp"
#include "framework/key_probe.hpp"
#include "framework/navigation_rules.hpp"
#include "framework/page_scheme.hpp"
#include "framework/permissions.hpp"

namespace wh {
namespace {
constexpr std::size_t kPushedBatchBytes = 64 * 1024;

std::string not_found(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

void route_plugin(WindowApp::State& st, const InvokeRequest& request, const InvokeReply& reply) {
  const std::string_view name = request.command;
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return reply.reject(Json(not_found(name)));
  const auto service = name.substr(7, bar - 7);
  const auto operation = name.substr(7);
  const char* uri = webkit_web_view_get_uri(st.webview);
  const bool local = uri != nullptr && is_page_origin(uri, kPageOrigin);
  if (auto allowed = check_plugin_request(st.grant(), "main", local, operation); !allowed)
    return reply.reject(Json(allowed.error()));
  const auto svc = st.services.find(service);
  if (svc == st.services.end()) return reply.reject(Json(not_found(name)));
  const auto op = svc->second.find(name.substr(bar + 1));
  if (op == svc->second.end()) return reply.reject(Json(not_found(name)));
  op->second(request.args.is_object() ? request.args : Json::object(), reply);
}

}  // namespace

void route_request(WindowApp::State& st, const InvokeRequest& request, const InvokeReply& reply) {
  // Only the page itself may call; the navigation rules keep everything else out of the view.
  const char* uri = webkit_web_view_get_uri(st.webview);
  const bool local = uri != nullptr && is_page_origin(uri, kPageOrigin);
  try {
    if (request.command.starts_with("plugin:")) return route_plugin(st, request, reply);
    if (!local) return reply.reject(Json(request.command + " not allowed"));
    if (!st.command_handler || !st.command_handler(request, reply))
      reply.reject(Json(not_found(request.command)));
  } catch (const std::exception& e) {
    reply.reject(Json("command " + request.command + " failed: " + e.what()));
  } catch (...) {
    reply.reject(Json("command " + request.command + " failed"));
  }
}

bool answered_true(GObject* view, GAsyncResult* result, bool async_function) {
  GError* error = nullptr;
  JSCValue* value = async_function ? webkit_web_view_call_async_javascript_function_finish(
                                         WEBKIT_WEB_VIEW(view), result, &error)
                                   : webkit_web_view_evaluate_javascript_finish(
                                         WEBKIT_WEB_VIEW(view), result, &error);
  const bool yes = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  return yes;
}

namespace {
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto modifiers = webkit_navigation_action_get_modifiers(action);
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
      webkit_policy_decision_ignore(decision);
      (void)open_with_system(request.uri.data());
      break;
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.last_press) gdk_event_free(st.last_press);
  st.last_press = gdk_event_copy(event);
  return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEvent*, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.last_press) gdk_event_free(st.last_press);
  st.last_press = nullptr;
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_STARTED) return;
  auto& st = *static_cast<WindowApp::State*>(data);
  // A new document has no listeners yet: hold events until it asks for them.
  st.events->set_page_ready(false);
  st.page_side_channel = false;
  st.answers->clear();
  st.staged_requests.clear();
}

void log(WindowApp::State& st, const std::string& message) {
  if (st.log_handler) st.log_handler(message);
}

// The page is gone with its web process: load it again, unless it keeps ending at once.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  constexpr gint64 kWindowUs = 60 * G_USEC_PER_SEC;
  constexpr std::size_t kMostReloads = 5;
  auto& st = *static_cast<WindowApp::State*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "exceeded its memory limit"
                        : "was ended";
  const gint64 now = g_get_monotonic_time();
  std::erase_if(st.web_process_ends, [&](gint64 at) { return now - at > kWindowUs; });
  st.web_process_ends.push_back(now);
  st.answers->clear();
  st.staged_requests.clear();
  if (st.web_process_ends.size() > kMostReloads) {
    log(st, std::string("[wrenhaven] Web process ") + why +
                "; not reloading the page again: it ended " + std::to_string(kMostReloads + 1) +
                " times within a minute");
    return;
  }
  log(st, std::string("[wrenhaven] Web process ") + why + "; reloading the page");
  webkit_web_view_load_uri(st.webview, st.start_uri.c_str());
}

// The web view asks to close. An automation session that ends is the test driver ending the
// application, not a user: it closes at once. The page's own window.close() is a close request
// like any other.
void on_web_view_close(WebKitWebView* view, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (webkit_web_view_is_controlled_by_automation(view))
    close_window_now(st);
  else if (st.window)
    gtk_window_close(st.window);
}

// Termination by the user's signal (or the session's) is a close request too: the page asks
// about unsaved edits, and the back end and the terminal are not left behind.
gboolean on_terminate_signal(gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.window) gtk_window_close(st.window);
  return G_SOURCE_CONTINUE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WindowApp::State*>(data)->notify(FrameworkWindowEvent::Resized);
  return FALSE;
}

gboolean on_focus(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WindowApp::State*>(data)->notify(FrameworkWindowEvent::Focused);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<WindowApp::State*>(data)->minimized =
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  forget_close_request(st);
  st.notify(FrameworkWindowEvent::Destroyed);
  st.events->close();
  st.window = nullptr;
  gtk_main_quit();
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WindowApp::State*>(data)->webview;
}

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

constexpr guint kHoldPollMs = 8;
gboolean poll_hold(gpointer data);

void on_hold_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (answered_true(view, result) && st.webview != nullptr) {
    g_timeout_add(kHoldPollMs, poll_hold, &st);
    return;
  }
  st.hold_polling = false;
  st.events->set_held(false);
}

gboolean poll_hold(gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  if (st.webview == nullptr) return G_SOURCE_REMOVE;
  static constexpr char kAsk[] =
      "!!(window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.eventsHeld&&"
      "window.__WRENHAVEN_INTERNALS__.eventsHeld())";
  webkit_web_view_evaluate_javascript(st.webview, kAsk, -1, nullptr, nullptr, nullptr,
                                      on_hold_answer, &st);
  return G_SOURCE_REMOVE;
}

// The page answers each batch with whether it wants the events held back for now; the next
// batch goes only after that answer.
void batch_answered(WindowApp::State& st, bool held) {
  st.events->batch_done(held);
  if (!held || st.hold_polling || st.webview == nullptr) return;
  st.hold_polling = true;
  g_timeout_add(kHoldPollMs, poll_hold, &st);
}
void on_batch_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  batch_answered(*static_cast<WindowApp::State*>(data), answered_true(view, result));
}
void on_pushed_batch_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  batch_answered(*static_cast<WindowApp::State*>(data), answered_true(view, result, true));
}

// A large batch goes through the side channel when the page has it: as a script literal, a
// megabyte of terminal output costs the page more to parse than its emulator takes to draw it.
// A batch of one text (a terminal flood, joined) goes as the bare text, which the page need not
// parse at all.
bool push_batch(WindowApp::State& st, std::string& batch) {
  if (!st.page_side_channel || batch.size() < kPushedBatchBytes) return false;
  auto lone = lone_text_event(batch);
  const auto token =
      lone ? push_to_page(st.webview, lone->text, false) : push_to_page(st.webview, batch, true);
  if (!token) return false;
  const char* deliver = lone ? "return window.__WRENHAVEN_INTERNALS__.deliverPushed(token, name);"
                             : "return window.__WRENHAVEN_INTERNALS__.deliverPushed(token, null);";
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "token", "s", token->c_str());
  if (lone) g_variant_dict_insert(&args, "name", "s", lone->name.c_str());
  webkit_web_view_call_async_javascript_function(st.webview, deliver, -1, g_variant_dict_end(&args),
                                                 nullptr, nullptr, nullptr,
                                                 on_pushed_batch_delivered, &st);
  return true;
}

gboolean flush_events(gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  auto batch = st.events->take_batch();
  if (batch.empty()) return G_SOURCE_REMOVE;
  if (st.webview == nullptr) {
    st.events->batch_done(false);
    return G_SOURCE_REMOVE;
  }
  if (push_batch(st, batch)) return G_SOURCE_REMOVE;
  const auto script =
      "window.__WRENHAVEN_INTERNALS__&&window.__WRENHAVEN_INTERNALS__.deliver(" + batch + ");";
  webkit_web_view_evaluate_javascript(st.webview, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, on_batch_delivered, &st);
  return G_SOURCE_REMOVE;
}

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
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  register_page_scheme(context, st);
  use_side_channel(context);

  if (st.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &st);
  }
  return context;
}

WebKitWebView* make_web_view(WindowApp::State& st) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "wrenhaven",
                                                                         nullptr);
#ifdef WH_BENCH_PROBES
  add_bench_probe(content, "wrenhaven");  // inert unless a benchmark asks
#endif
  g_signal_connect(content, "script-message-with-reply-received::wrenhaven",
                   G_CALLBACK(on_script_message), &st);
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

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
  if (std::getenv("WRENHAVEN_CONSOLE") != nullptr)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &st);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &st);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), &st);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &st);
  g_signal_connect(view, "close", G_CALLBACK(on_web_view_close), &st);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &st);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_user_message), &st);
  return view;
}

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
  if (ws.maximized) gtk_window_maximize(st.window);
  if (ws.fullscreen) gtk_window_fullscreen(st.window);
}
}  // namespace

WindowApp::WindowApp(Key) : state_(std::make_unique<State>()) {}

WindowApp::~WindowApp() {
  if (state_ && state_->last_press) gdk_event_free(state_->last_press);
}

std::expected<std::unique_ptr<WindowApp>, std::string> WindowApp::build(int& argc, char**& argv,
                                                                        FrameworkOptions options) {
  if (!gtk_init_check(&argc, &argv)) return std::unexpected(std::string("cannot open display"));
  auto app = std::make_unique<WindowApp>(Key{});
  auto* st = app->state_.get();
  st->options = options;
  st->events = std::make_shared<EventQueue>(kWindowEventQueueBytes, kWindowEventBatchBytes, [st] {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, flush_events, st, nullptr);
  });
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
  std::weak_ptr<EventQueue> queue = state_->events;
  return [queue](const std::string& event, const std::string& payload_json,
                 const EventWithdrawn& withdrawn) {
    if (auto q = queue.lock())
      q->push("[" + dump_json(Json(event)) + "," + payload_json + "]", withdrawn);
  };
}

std::expected<void, std::string> WindowApp::run(AppContext context) {
  auto& st = *state_;
  if (context.windows.empty()) return std::unexpected(std::string("no window configured"));
  if (auto valid = validate_grant(context.grant); !valid) return std::unexpected(valid.error());
  st.context.emplace(std::move(context));
  const WindowSettings ws = st.context->windows.front();

  st.web_context = make_web_context(st);
  st.webview = make_web_view(st);
  make_window(st, ws);

  st.start_uri = std::string(kPageOrigin) + "/" + (ws.page == "index.html" ? "" : ws.page);
  webkit_web_view_load_uri(st.webview, st.start_uri.c_str());
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_terminate_signal, &st);
  if (ws.visible) gtk_widget_show_all(GTK_WIDGET(st.window));
  if (ws.focused) gtk_window_present(st.window);
  gtk_main();
  return {};
}

}  // namespace wh
