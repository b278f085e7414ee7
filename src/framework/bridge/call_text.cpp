/*
 * Parses a call's JSON text into a command and its arguments. It rejects anything that is not an
 * object with a string cmd.
 */
#include "framework/bridge/call_text.hpp"

#include "platform/json_text.hpp"

namespace wh {

std::expected<InvokeRequest, std::string> read_text_call(std::string body, bool* side) {
  auto parsed = parse_json_text(std::move(body));
  if (!parsed) return std::unexpected(std::string(kInvalidMessage) + ": " + parsed.error());
  auto& message = *parsed;
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
    return std::unexpected(std::string(kInvalidMessage) + ": `cmd` must be a string");
  InvokeRequest request;
  request.command = message["cmd"].get<std::string>();
  // Missing args become an empty object. side is written only when the key is present, and any
  // value other than JSON true writes false.
  request.args = message.contains("args") ? std::move(message["args"]) : Json::object();
  if (side != nullptr && message.contains("side")) *side = message["side"] == Json(true);
  return request;
}

}  // namespace wh
