#pragma once
// The framework's inner state, shared by the window, the bridge and the services.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/answer_store.hpp"
#include "framework/event_queue.hpp"
#include "framework/window_app.hpp"
#include "platform/unique_fd.hpp"

namespace wh {

using PluginOp = std::function<void(const Json& args, const InvokeReply& reply)>;
using PluginService = std::map<std::string, PluginOp, std::less<>>;

inline constexpr const char* kPageScheme = "wrenhaven";
inline constexpr const char* kPageOrigin = "wrenhaven://localhost";

struct WindowApp::State {
  FrameworkOptions options;
  std::optional<AppContext> context;
  GtkWindow* window = nullptr;
  WebKitWebView* webview = nullptr;
  WebKitWebContext* web_context = nullptr;
  GdkEvent* last_press = nullptr;  // the press that a drag request continues; owned
  bool minimized = false;
  bool open_link_clicks = false;
  InvokeHandler command_handler;
  WindowEventHandler window_event_handler;
  std::map<std::string, PluginService, std::less<>> services;
  std::shared_ptr<EventQueue> events;
  std::shared_ptr<AnswerStore> answers = std::make_shared<AnswerStore>();
  // Large requests the page's web process handed over, by token, until their call comes.
  std::map<std::string, std::string, std::less<>> staged_requests;
  LogHandler log_handler;
  std::string start_uri;
  std::vector<gint64> web_process_ends;  // monotonic times of the recent ones
  bool hold_polling = false;             // the page holds the events back; asked again every few ms
  bool page_side_channel = false;        // the listening document takes batches through it
  bool close_confirmed = false;          // the next close request closes the window
  guint close_answer_bound = 0;          // runs while the page has not answered a close request

  const Grant& grant() const { return context->grant; }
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

// Hands one request to its service or to the command handler; every exception becomes a
// rejection.
void route_request(WindowApp::State& state, const InvokeRequest& request, const InvokeReply& reply);
// The page's bridge: the script message with reply, and large calls posted to the page scheme.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer state);
void serve_bridge_request(WebKitURISchemeRequest* request, WindowApp::State& state);
// A small call that came through the side channel, answered with the envelope's JSON text;
// false, and unanswered, when the message is not a call.
bool answer_call_message(WindowApp::State& state, WebKitUserMessage* message);
// Answers a page-scheme request with the body, taken over.
void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body, const char* type,
                           int status, const char* reason, const std::string* policy);
GBytes* bytes_taking(std::string text);

// The side channel to the page's web process (side_channel.hpp): the folder of its module,
// requests it hands over, and large answers handed to it.
void use_side_channel(WebKitWebContext* context);
gboolean on_page_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer state);
// The token under which the page receives the bytes, which are then released; nothing (and the
// bytes kept) if they could not be sent. JSON text goes as ASCII (json_text.hpp).
std::optional<std::string> push_to_page(WebKitWebView* view, std::string& bytes, bool json);
// The same for bytes in a memory file whose Base64 is the answer: the page encodes them. The
// file is taken only when it is sent.
std::optional<std::string> push_base64_to_page(WebKitWebView* view, UniqueFd& file,
                                               std::size_t bytes);
// Whether the view shows the page's own origin.
bool shows_page(WebKitWebView* view);
// True when a script's answer is the boolean true.
bool answered_true(GObject* view, GAsyncResult* result, bool async_function = false);

// Closing the window (close_request.cpp): the delete-event handler, which asks the page first;
// the close once the page has settled (or nobody is asked); what is left of a request when the
// window goes.
gboolean on_close_request(GtkWidget*, GdkEvent*, gpointer state);
void close_window_now(WindowApp::State& state);
void forget_close_request(WindowApp::State& state);

// Opens an address with the system's default handler; the error text on failure.
std::expected<void, std::string> open_with_system(const std::string& uri);

}  // namespace wh
