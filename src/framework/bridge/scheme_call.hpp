#pragma once
// The bridge's paths of the page scheme: large calls posted to `/__bridge/call`, and large
// answers fetched once from `/__bridge/answer/<token>`.
#include <webkit2/webkit2.h>

#include <string_view>

#include "framework/bridge/bridge_state.hpp"

namespace wh {

inline constexpr std::string_view kBridgePathPrefix = "/__bridge/";
// Large requests are posted here: {cmd, args} as JSON text.
inline constexpr std::string_view kCallPath = "/__bridge/call";

void serve_bridge_request(WebKitURISchemeRequest* request, BridgeState& bridge);

}  // namespace wh
