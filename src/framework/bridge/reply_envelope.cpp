/*
 * Builds the envelopes: values under kLargeAnswerBytes are written inline, larger ones move into
 * the payload, and single_text folds a payload into the answer store for roads that carry one
 * body.
 */
#include "framework/bridge/reply_envelope.hpp"

#include "platform/json_text.hpp"
#include "platform/utf8.hpp"

namespace wh {

Envelope resolve_envelope(Json value) {
  if (value.is_string() && value.get_ref<const std::string&>().size() >= kLargeAnswerBytes) {
    auto& text = value.get_ref<std::string&>();
    // Invalid UTF-8 is replaced lossily, since the payload is handed on as text.
    if (!is_valid_utf8(text)) text = decode_utf8_lossy(text);
    return {R"({"ok":true,"text":true})", std::move(text)};
  }
  std::string body;
  append_json(body, value);
  return resolve_envelope_text(std::move(body));
}

Envelope resolve_envelope_text(std::string body) {
  if (body.size() >= kLargeAnswerBytes) return {R"({"ok":true,"json":true})", std::move(body)};
  std::string envelope = R"({"ok":true,"value":)";
  envelope.reserve(envelope.size() + body.size() + 1);
  envelope += body;
  envelope += '}';
  return {std::move(envelope), std::nullopt};
}

Envelope reject_envelope(const Json& error) {
  std::string envelope = R"({"ok":false,"error":)";
  append_json(envelope, error);
  envelope += '}';
  return {std::move(envelope), std::nullopt};
}

std::string single_text(Envelope envelope, AnswerStore& store) {
  if (!envelope.payload) return std::move(envelope.json);
  // Only resolve_envelope writes `"text":true`, so its presence marks a raw text payload rather
  // than JSON text.
  const bool text = envelope.json.find(R"("text":true)") != std::string::npos;
  std::string single = R"({"ok":true,"answer":)";
  append_json_string(single, store.keep({std::move(*envelope.payload), text}));
  single += text ? R"(,"text":true})" : R"(,"text":false})";
  return single;
}

}  // namespace wh
