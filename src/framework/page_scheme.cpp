#include "framework/page_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>

namespace wh {
void finish_scheme_request(WebKitURISchemeRequest* request, GBytes* body, const char* type,
                           int status, const char* reason, const std::string* policy) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (policy != nullptr)
    soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

namespace {
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  if (raw_path != nullptr && std::string_view(raw_path).starts_with("/__bridge/"))
    return serve_bridge_request(request, st);
  const auto path = page_path_for(raw_path);
  auto file = st.context->pages.get(path);
  if (!file) {
    GBytes* body = g_bytes_new_static("Not Found", 9);
    finish_scheme_request(request, body, "text/plain; charset=utf-8", 404, "Not Found", nullptr);
    g_bytes_unref(body);
    return;
  }
  GBytes* body = g_bytes_new(file->bytes.data(), file->bytes.size());
  const bool document = file->content_type.starts_with("text/html");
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
    path = decoded ? decoded.get() : request_path;
  }
  if (path.empty() || path == "/") return "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

void register_page_scheme(WebKitWebContext* context, WindowApp::State& state) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve, &state, nullptr);
}

}  // namespace wh
