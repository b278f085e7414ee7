#pragma once
// A call as one JSON text {"cmd":C,"args":A}: a posted call's body, or the page's small call as
// one string, which travels between the processes for less than an object of several members.
#include <expected>
#include <string>

#include "framework/bridge/invoke.hpp"

namespace wh {

inline constexpr const char* kInvalidMessage = "invalid bridge message";

// `side` is set when the text says the page has the side channel.
std::expected<InvokeRequest, std::string> read_text_call(std::string body, bool* side = nullptr);

}  // namespace wh
