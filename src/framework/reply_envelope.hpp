#pragma once
// The text that settles one call in the page: JSON parsed there, so that members arrive in the
// order they were written. {"ok":true,"value":V} or {"ok":false,"error":E}; an answer too large
// to carry well in a script value becomes {"ok":true,"answer":PATH,"text":BOOL} and waits in
// the store until the page fetches it.
#include <cstddef>
#include <string>

#include "framework/answer_store.hpp"
#include "platform/json.hpp"

namespace wh {

inline constexpr std::size_t kLargeAnswerBytes = 256 * 1024;

std::string resolve_envelope(Json value, AnswerStore& store);
// The same for a value already written as JSON text.
std::string resolve_envelope_text(std::string json, AnswerStore& store);
std::string reject_envelope(const Json& error);

}  // namespace wh
