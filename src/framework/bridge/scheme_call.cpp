/*
 * Serves the bridge's scheme paths: a request for an answer path hands over a stored large answer
 * once, and a POST to kCallPath reads its body as a text call, routes it and finishes the request
 * with the envelope. The request stays referenced until its ReplyHolder delivers, so each posted
 * call gets a response, "no answer" if the holder is dropped.
 */
#include "framework/bridge/scheme_call.hpp"

#include <memory>
#include <string>

#include "framework/bridge/buffer_release.hpp"
#include "framework/bridge/call_text.hpp"
#include "framework/bridge/reply_holder.hpp"
#include "framework/bridge/router.hpp"
#include "framework/bridge/scheme_response.hpp"

namespace wh {
namespace {
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char piece[64 * 1024];
  for (;;) {
    const gssize got = g_input_stream_read(stream, piece, sizeof piece, nullptr, nullptr);
    // Stops at end of stream (0) or at an error (-1), keeping what was read so far.
    if (got <= 0) break;
    body.append(piece, static_cast<std::size_t>(got));
  }
  g_object_unref(stream);
  return body;
}

void finish_text(WebKitURISchemeRequest* request, std::string text, const char* type, int status,
                 const char* reason) {
  GBytes* body = bytes_taking(std::move(text));
  finish_scheme_request(request, body, type, status, reason, nullptr);
  g_bytes_unref(body);
}
}  // namespace

void serve_bridge_request(WebKitURISchemeRequest* request, BridgeState& st) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(kAnswerPathPrefix)) {
    // take removes the answer, so a second fetch of the same path is a 404.
    auto answer = st.answers->take(path);
    if (!answer)
      return finish_text(request, "Not Found", "text/plain; charset=utf-8", 404, "Not Found");
    const char* type = answer->text ? "text/plain; charset=utf-8" : "application/json";
    return finish_text(request, std::move(answer->body), type, 200, "OK");
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (path != kCallPath || method == nullptr || std::string_view(method) != "POST")
    return finish_text(request, "Not Found", "text/plain; charset=utf-8", 404, "Not Found");

  // Released in the deliver function below, which runs once, when the holder settles or is
  // destroyed.
  g_object_ref(request);
  auto holder = std::make_shared<ReplyHolder>([request, answers = st.answers](Envelope envelope) {
    // The response has one body, so a payload waits in the answer store and the envelope names its
    // path.
    finish_text(request, single_text(std::move(envelope), *answers), "application/json", 200, "OK");
    g_object_unref(request);
  });
  const auto reply = reply_through(holder);
  try {
    auto call = read_text_call(read_body(request));
    if (!call) return reply.reject(Json(call.error()));
    route_request(st, *call, reply);
  } catch (const std::exception& e) {
    reply.reject(Json(std::string(kInvalidMessage) + ": " + e.what()));
  }
}

}  // namespace wh
