/*
 * Answers requests on the page's scheme. Bridge paths go to the bridge handler. All other paths
 * are decoded into a page path and served from the embedded files, with a 404 when no file
 * matches.
 */
#include "framework/page_scheme.hpp"

#include <memory>

#include "framework/bridge/scheme_call.hpp"
#include "framework/bridge/scheme_response.hpp"

namespace wh {
namespace {
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  if (raw_path != nullptr && std::string_view(raw_path).starts_with(kBridgePathPrefix))
    return serve_bridge_request(request, st);
  const auto path = page_path_for(raw_path);
  auto file = st.context->pages.get(path);
  if (!file) {
    GBytes* body = g_bytes_new_static("Not Found", 9);
    finish_scheme_request(request, body, "text/plain; charset=utf-8", 404, "Not Found", nullptr);
    g_bytes_unref(body);
    return;
  }
  // Copies the decompressed bytes, since the PageFile is destroyed when serve returns.
  GBytes* body = g_bytes_new(file->bytes.data(), file->bytes.size());
  const bool document = file->content_type.starts_with("text/html");
  // Only HTML documents carry the content policy.
  finish_scheme_request(request, body, file->content_type.c_str(), 200, "OK",
                        document ? &st.context->content_policy : nullptr);
  g_bytes_unref(body);
}
}  // namespace

std::string page_path_for(const char* request_path) {
  std::string path;
  if (request_path != nullptr) {
    std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(request_path, nullptr),
                                                     &g_free);
    // When decoding fails, the raw path is used as given.
    path = decoded ? decoded.get() : request_path;
  }
  // Example: "" and "/" give "/index.html", "app.js" gives "/app.js", and "/a%20b.css" gives "/a
  // b.css".
  if (path.empty() || path == "/") return "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

void register_page_scheme(WebKitWebContext* context, WindowApp::State& state) {
  // No destroy notify is given, so the state must outlive the context.
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve, &state, nullptr);
}

}  // namespace wh
