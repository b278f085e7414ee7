/*
 * Answers a wh-call user message. Its single string parameter is read as a call and routed, and
 * the settled envelope goes back as a wh-call reply carrying its JSON text. The message holds an
 * extra reference until that reply is sent, so a call settled later can still answer it.
 */
#include "framework/bridge/call_message.hpp"

#include <memory>

#include "framework/bridge/call_text.hpp"
#include "framework/bridge/reply_holder.hpp"
#include "framework/bridge/router.hpp"
#include "framework/bridge/side_channel.hpp"
#include "framework/bridge/side_channel_names.hpp"

namespace wh {

bool answer_call_message(BridgeState& st, WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) return false;
  const char* body = nullptr;
  // &s borrows the string stored inside params. The body is copied into a std::string when
  // read_text_call takes it.
  g_variant_get(params, "(&s)", &body);
  g_object_ref(message);
  auto holder = std::make_shared<ReplyHolder>([message, &st](Envelope envelope) {
    push_payload(st, envelope);
    // A payload that could not be pushed waits under an answer address instead.
    auto json = single_text(std::move(envelope), *st.answers);
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(side_channel::kCallMessage, g_variant_new("(s)", json.c_str())));
    g_object_unref(message);
  });
  auto reply = reply_through(holder);
  reply.resolve_base64_of = [holder, &st](const Base64Fill& fill) {
    return answer_base64(st, *holder, fill);
  };
  try {
    auto call = read_text_call(body);
    if (!call) {
      reply.reject(Json(call.error()));
    } else {
      route_request(st, *call, reply);
    }
  } catch (const std::exception& e) {
    reply.reject(Json(std::string(kInvalidMessage) + ": " + e.what()));
  }
  return true;
}

}  // namespace wh
