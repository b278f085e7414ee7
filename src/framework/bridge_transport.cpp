// How calls reach the native side and how their answers go back. The page's invoke posts
// {"cmd":C,"side":B,"args":A} as one JSON text (or {cmd, args: JSON text, ...} as an object,
// with staged texts) as a script message with reply, or posts {cmd, args} as JSON text to the
// page scheme when the request is large. Either way the answer is an envelope of JSON text
// (reply_envelope.hpp), with a large answer beside it as a script string of its own; a posted
// call's large answer is fetched afterwards from the page scheme.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <optional>
#include <string>

#include "framework/app_state.hpp"
#include "framework/page_scheme.hpp"
#include "framework/reply_holder.hpp"
#include "framework/side_channel.hpp"
#include "platform/base64.hpp"
#include "platform/json_text.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
constexpr const char* kInvalidMessage = "invalid bridge message";
// Freeing a buffer this large gives its memory back to the system at once.
constexpr std::size_t kTrimAfterBytes = 4 * 1024 * 1024;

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
std::optional<std::string> take_staged(WindowApp::State& st, const std::string& token) {
  const auto found = st.staged_requests.find(token);
  if (found == st.staged_requests.end()) return std::nullopt;
  auto text = std::move(found->second);
  st.staged_requests.erase(found);
  return text;
}

// The arguments' JSON text: given in the message (the page's invoke, or any value posted by
// hand), or the token of a text handed over by the side channel.
std::expected<std::string, std::string> args_text(JSCValue* message, WindowApp::State& st,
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
std::expected<void, std::string> add_staged_texts(JSCValue* message, WindowApp::State& st,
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
std::expected<InvokeRequest, std::string> read_message(JSCValue* message, WindowApp::State& st) {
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

// {"cmd":C,"args":A} as JSON text: a posted call's body, or the page's small call as one
// string, which travels between the processes for less than an object of several members.
// `side` is set when the text says the page has the side channel.
std::expected<InvokeRequest, std::string> read_text_call(std::string body, bool* side = nullptr) {
  auto parsed = parse_json_text(std::move(body));
  if (!parsed) return std::unexpected(std::string(kInvalidMessage) + ": " + parsed.error());
  auto& message = *parsed;
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
    return std::unexpected(std::string(kInvalidMessage) + ": `cmd` must be a string");
  InvokeRequest request;
  request.command = message["cmd"].get<std::string>();
  request.args = message.contains("args") ? std::move(message["args"]) : Json::object();
  if (side != nullptr && message.contains("side")) *side = message["side"] == Json(true);
  return request;
}

// A large answer goes to the page's end of the side channel; the envelope then names its token.
void push_payload(WindowApp::State& st, Envelope& envelope) {
  if (!envelope.payload) return;
  const bool text = envelope.json.find(R"("text":true)") != std::string::npos;
  if (const auto token = push_to_page(st.webview, *envelope.payload, !text)) {
    envelope.json =
        R"({"ok":true,"pushed":")" + *token + (text ? R"(","text":true})" : R"(","text":false})");
    envelope.payload.reset();
  }
}

InvokeReply reply_through(const std::shared_ptr<ReplyHolder>& holder) {
  return InvokeReply{[holder](Json v) { holder->resolve(std::move(v)); },
                     [holder](const Json& e) { holder->reject(e); },
                     [holder](std::string json) { holder->resolve_json_text(std::move(json)); }};
}

std::optional<std::string> read_back(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  if (!read_all_at(fd, bytes.data(), size)) return std::nullopt;
  return bytes;
}

// Settles with the Base64 of what fill writes: encoded by the page's end of the side channel
// (the window process never holds the bytes nor their encoding), or here when the answer is
// small or cannot be sent.
bool answer_base64(WindowApp::State& st, ReplyHolder& holder, const Base64Fill& fill) {
  if (!shows_page(st.webview)) return false;
  UniqueFd file(memfd_create("wh-answer", MFD_CLOEXEC));
  if (!file) return false;
  auto count = fill(file.get());
  if (!count) {
    holder.reject(Json(count.error()));
    return true;
  }
  if (base64_size(*count) >= kLargeAnswerBytes) {
    if (const auto token = push_base64_to_page(st.webview, file, *count)) {
      holder.settle({R"({"ok":true,"pushed":")" + *token + R"(","text":true})", std::nullopt});
      return true;
    }
  }
  auto bytes = read_back(file.get(), *count);
  if (!bytes) {
    holder.reject(Json("no answer"));
    return true;
  }
  holder.resolve(Json(base64_encode(*bytes)));
  return true;
}

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char piece[64 * 1024];
  for (;;) {
    const gssize got = g_input_stream_read(stream, piece, sizeof piece, nullptr, nullptr);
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

GBytes* bytes_taking(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const auto* data = owned->data();
  const auto size = owned->size();
  return g_bytes_new_with_free_func(
      data, size,
      [](gpointer p) {
        std::unique_ptr<std::string> text(static_cast<std::string*>(p));
        const bool large = text->capacity() >= kTrimAfterBytes;
        text.reset();
        if (large) malloc_trim(0);
      },
      owned.release());
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* raw_reply, gpointer data) {
  auto& st = *static_cast<WindowApp::State*>(data);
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

bool answer_call_message(WindowApp::State& st, WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) return false;
  const char* body = nullptr;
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

void serve_bridge_request(WebKitURISchemeRequest* request, WindowApp::State& st) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(kAnswerPathPrefix)) {
    auto answer = st.answers->take(path);
    if (!answer)
      return finish_text(request, "Not Found", "text/plain; charset=utf-8", 404, "Not Found");
    const char* type = answer->text ? "text/plain; charset=utf-8" : "application/json";
    return finish_text(request, std::move(answer->body), type, 200, "OK");
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (path != kCallPath || method == nullptr || std::string_view(method) != "POST")
    return finish_text(request, "Not Found", "text/plain; charset=utf-8", 404, "Not Found");

  g_object_ref(request);
  auto holder = std::make_shared<ReplyHolder>([request, answers = st.answers](Envelope envelope) {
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
