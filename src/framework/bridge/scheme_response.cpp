/*
 * Wraps the body in a memory stream of its exact length, sets status, content type and headers,
 * and finishes the request; each response is marked no-store, and a Content-Security-Policy header
 * is added only when a policy is given.
 */
#include "framework/bridge/scheme_response.hpp"

#include <libsoup/soup.h>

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
  // The local references to response and stream are released once the request is finished.
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace wh
