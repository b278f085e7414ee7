// The page's invoke posts {"cmd":C,"side":B,"args":A} as one JSON text, or {cmd, args: JSON
// text, ...} as an object, with staged texts. The answer is an envelope of JSON text
// (reply_envelope.hpp), with a large answer beside it as a script string of its own.
#include "framework/bridge/script_message.hpp"

#include <memory>
#include <optional>
#include <string>

#include "framework/bridge/buffer_release.hpp"
#include "framework/bridge/call_text.hpp"
#include "framework/bridge/reply_holder.hpp"
#include "framework/bridge/router.hpp"
#include "framework/bridge/side_channel.hpp"
#include "platform/json_text.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
using ValuePtr = std::unique_ptr<JSCValue, decltype(&g_object_unref)>;
using Text = std::unique_ptr<char, decltype(&g_free)>;

ValuePtr property(JSCValue* object, const char* name) {
  return ValuePtr(jsc_value_object_get_property(object, name), &g_object_unref);
}

std::string text_of(JSCValue* value) {
  Text text(jsc_value_to_string(value), &g_free);
  return text ? std::string(text.get()) : std::string();
}

std::string invalid_args(const std::string& command, const std::string& why) {
  return "invalid args for command `" + command + "`: " + why;
}

// A text the side channel holds, taken once.
std::optional<std::string> take_staged(BridgeState& st, const std::string& token) {
  const auto found = st.staged_requests.find(token);
  if (found == st.staged_requests.end()) return std::nullopt;
  auto text = std::move(found->second);
  st.staged_requests.erase(found);
  return text;
}

// The arguments' JSON text: given in the message (the page's invoke, or any value posted by
// hand), or the token of a text handed over by the side channel.
std::expected<std::string, std::string> args_text(JSCValue* message, BridgeState& st,
                                                  const std::string& command) {
  if (const auto staged = property(message, "staged");
      staged && jsc_value_is_string(staged.get())) {
    auto text = take_staged(st, text_of(staged.get()));
    if (!text) return std::unexpected(invalid_args(command, "the staged arguments are gone"));
    return std::move(*text);
  }
  const auto args = property(message, "args");
  if (!args || jsc_value_is_undefined(args.get())) return std::string("{}");
  if (jsc_value_is_string(args.get())) return text_of(args.get());
  Text json(jsc_value_to_json(args.get(), 0), &g_free);
  if (!json) {
    jsc_context_clear_exception(jsc_value_get_context(args.get()));
    return std::unexpected(invalid_args(command, "the arguments cannot be read as JSON"));
  }
  return std::string(json.get());
}

// {key: token}: large texts of the arguments, handed over by the side channel as they are.
std::expected<void, std::string> add_staged_texts(JSCValue* message, BridgeState& st,
                                                  InvokeRequest& request) {
  const auto strings = property(message, "strings");
  if (!strings || jsc_value_is_undefined(strings.get())) return {};
  if (!jsc_value_is_object(strings.get()) || !request.args.is_object())
    return std::unexpected(invalid_args(request.command, "the staged texts cannot be read"));
  std::unique_ptr<gchar*, decltype(&g_strfreev)> keys(
      jsc_value_object_enumerate_properties(strings.get()), &g_strfreev);
  for (gchar** key = keys.get(); key != nullptr && *key != nullptr; ++key) {
    const auto token = property(strings.get(), *key);
    auto text = token && jsc_value_is_string(token.get()) ? take_staged(st, text_of(token.get()))
                                                          : std::nullopt;
    if (!text) return std::unexpected(invalid_args(request.command, "the staged texts are gone"));
    if (!is_valid_utf8(*text)) *text = decode_utf8_lossy(*text);
    request.args[*key] = Json(std::move(*text));
  }
  return {};
}

// {cmd, bytes?, args? | staged?, strings?}.
std::expected<InvokeRequest, std::string> read_message(JSCValue* message, BridgeState& st) {
  if (!jsc_value_is_object(message)) return std::unexpected(std::string(kInvalidMessage));
  InvokeRequest request;
  const auto cmd = property(message, "cmd");
  if (!cmd || !jsc_value_is_string(cmd.get()))
    return std::unexpected(std::string(kInvalidMessage) + ": `cmd` must be a string");
  request.command = text_of(cmd.get());
  const auto bytes = property(message, "bytes");
  if (bytes && !jsc_value_is_undefined(bytes.get())) {
    if (!jsc_value_is_boolean(bytes.get()))
      return std::unexpected(std::string(kInvalidMessage) + ": `bytes` must be a boolean");
    request.bytes_payload = jsc_value_to_boolean(bytes.get()) != FALSE;
  }
  auto text = args_text(message, st, request.command);
  if (!text) return std::unexpected(std::move(text.error()));
  auto parsed = parse_json_text(std::move(*text));
  if (!parsed) return std::unexpected(invalid_args(request.command, parsed.error()));
  request.args = std::move(*parsed);
  if (auto added = add_staged_texts(message, st, request); !added)
    return std::unexpected(std::move(added.error()));
  return request;
}
}  // namespace

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* raw_reply, gpointer data) {
  auto& st = *static_cast<BridgeState*>(data);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(raw_reply);
  // A page with the side channel receives large answers through it.
  bool pushed = false;
  std::optional<std::expected<InvokeRequest, std::string>> text_call;
  if (jsc_value_is_string(message)) {
    try {
      text_call = read_text_call(text_of(message), &pushed);
    } catch (const std::exception& e) {
      text_call = std::unexpected(std::string(kInvalidMessage) + ": " + e.what());
    }
  } else if (jsc_value_is_object(message)) {
    const auto side = property(message, "side");
    pushed = side && jsc_value_is_boolean(side.get()) && jsc_value_to_boolean(side.get());
  }
  auto holder = std::make_shared<ReplyHolder>([raw_reply, context, pushed, &st](Envelope envelope) {
    if (pushed) push_payload(st, envelope);
    JSCValue* value = nullptr;
    if (!envelope.payload) {
      value = jsc_value_new_string(context, envelope.json.c_str());
    } else {
      // [envelope, payload]: the payload's bytes become a script string once, unescaped.
      GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
      g_ptr_array_add(items, jsc_value_new_string(context, envelope.json.c_str()));
      GBytes* bytes = bytes_taking(std::move(*envelope.payload));
      g_ptr_array_add(items, jsc_value_new_string_from_bytes(context, bytes));
      g_bytes_unref(bytes);
      value = jsc_value_new_array_from_garray(context, items);
      g_ptr_array_unref(items);
    }
    webkit_script_message_reply_return_value(raw_reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(raw_reply);
    g_object_unref(context);
  });
  auto reply = reply_through(holder);
  if (pushed)
    reply.resolve_base64_of = [holder, &st](const Base64Fill& fill) {
      return answer_base64(st, *holder, fill);
    };
  // Nothing may escape into the main loop: that would end the application.
  try {
    auto request = text_call ? std::move(*text_call) : read_message(message, st);
    if (!request) {
      reply.reject(Json(request.error()));
      return TRUE;
    }
    route_request(st, *request, reply);
  } catch (const std::exception& e) {
    reply.reject(Json(std::string(kInvalidMessage) + ": " + e.what()));
  }
  return TRUE;
}

}  // namespace wh
