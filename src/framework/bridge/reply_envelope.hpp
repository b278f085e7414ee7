#pragma once
// What settles one call in the page: an envelope of JSON text, parsed there, so that members
// arrive in the order they were written: {"ok":true,"value":V} or {"ok":false,"error":E}. A
// large answer travels beside the envelope as a payload of its own, never escaped: the text
// itself ({"ok":true,"text":true}) or its JSON text ({"ok":true,"json":true}).
#include <cstddef>
#include <optional>
#include <string>

#include "framework/bridge/answer_store.hpp"
#include "platform/json.hpp"

namespace wh {

inline constexpr std::size_t kLargeAnswerBytes = 64 * 1024;

struct Envelope {
  std::string json;
  std::optional<std::string> payload;
};

Envelope resolve_envelope(Json value);
// The same for a value already written as JSON text.
Envelope resolve_envelope_text(std::string json);
Envelope reject_envelope(const Json& error);

// For a road that carries one text only: the payload waits in the store, and the envelope
// names the address to fetch it from ({"ok":true,"answer":PATH,"text":BOOL}).
std::string single_text(Envelope envelope, AnswerStore& store);

}  // namespace wh
