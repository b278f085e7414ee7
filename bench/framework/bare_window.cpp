// The baseline of the window benchmark: a bare GTK 3 + WebKitGTK 4.1 window that shows the
// built page from a folder through a plain custom scheme, and a script-message handler with
// reply that only echoes. The measurement probe is the one the real window uses.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "framework/bench_probe.hpp"

namespace {
// Maps a path's ending to the MIME type given to WebKit. The first matching suffix wins, and an
// unlisted ending is sent as application/octet-stream.
const char* content_type(std::string_view path) {
  static constexpr std::pair<std::string_view, const char*> kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".svg", "image/svg+xml"},     {".png", "image/png"},
      {".json", "application/json"}, {".wasm", "application/wasm"}, {".woff2", "font/woff2"},
      {".ttf", "font/ttf"}};
  for (const auto& [ext, type] : kTypes)
    if (path.ends_with(ext)) return type;
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& root = *static_cast<const std::string*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* bytes = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // A path containing ".." is answered as not found before the disk is touched, which keeps
  // lookups from climbing out of the page folder.
  if (path.find("..") != std::string::npos) {
    error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  } else if (g_file_get_contents((root + path).c_str(), &bytes, &size, &error)) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size),
                                     content_type(path));
    g_object_unref(stream);
    return;
  }
  // Reached both for a refused path and for a failed read. In each case error is set, reported and
  // then freed.
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Replies to each script message with the value it received, so the measured round trip involves
// no work in the handler. Returning TRUE tells WebKit the reply is handled.
gboolean echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
              gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bare_window <page folder>\n", stderr);
    return 2;
  }
  gtk_init(&argc, &argv);
  // The static string lives until exit, and serve receives its address as user data with no
  // destroy function.
  static const std::string root = argv[1];

  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the scheme secure and CORS-enabled lets the page run as a secure context and make
  // cross-origin requests through it.
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  webkit_web_context_register_uri_scheme(context, "bare", serve, const_cast<std::string*>(&root),
                                         nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The same name is used for the probe and in the signal detail below, so the page's messages
  // reach echo.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "wrenhaven",
                                                                         nullptr);
  wh::add_bench_probe(content, "wrenhaven");
  g_signal_connect(content, "script-message-with-reply-received::wrenhaven", G_CALLBACK(echo),
                   nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  // The view holds its own reference to the content manager, so dropping this one leaves the
  // manager alive with the view.
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
