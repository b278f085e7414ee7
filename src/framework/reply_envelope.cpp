/*
 * Writes the JSON text that settles one call. A value is carried inline unless its text reaches
 * kLargeAnswerBytes; then it is kept in the answer store, and the envelope carries only the key
 * returned by store.keep.
 */
#include "framework/reply_envelope.hpp"

#include "platform/json_text.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
std::string fetch_envelope(AnswerStore& store, std::string body, bool text) {
  std::string envelope = R"({"ok":true,"answer":)";
  append_json_string(envelope, store.keep({std::move(body), text}));
  envelope += text ? R"(,"text":true})" : R"(,"text":false})";
  return envelope;
}
}  // namespace

std::string resolve_envelope(Json value, AnswerStore& store) {
  // A large text goes as its own bytes, unescaped; the page reads it as UTF-8.
  if (value.is_string() && value.get_ref<const std::string&>().size() >= kLargeAnswerBytes) {
    auto& text = value.get_ref<std::string&>();
    // Invalid sequences are repaired first, so the stored text is always valid UTF-8.
    if (!is_valid_utf8(text)) text = decode_utf8_lossy(text);
    return fetch_envelope(store, std::move(text), true);
  }
  std::string body;
  append_json(body, value);
  return resolve_envelope_text(std::move(body), store);
}

std::string resolve_envelope_text(std::string body, AnswerStore& store) {
  // The limit is tested on the serialised JSON, so a string just under the limit can still be
  // stored once quoting and escaping push it over.
  if (body.size() >= kLargeAnswerBytes) return fetch_envelope(store, std::move(body), false);
  std::string envelope = R"({"ok":true,"value":)";
  envelope.reserve(envelope.size() + body.size() + 1);
  envelope += body;
  envelope += '}';
  return envelope;
}

std::string reject_envelope(const Json& error) {
  std::string envelope = R"({"ok":false,"error":)";
  append_json(envelope, error);
  envelope += '}';
  return envelope;
}

}  // namespace wh
