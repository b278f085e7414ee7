#pragma once
// Where every road of the bridge ends.
#include "framework/bridge/bridge_state.hpp"
#include "framework/bridge/invoke.hpp"

namespace wh {

// Hands one request to its service or to the command handler; every exception becomes a
// rejection. A `plugin:<service>|<operation>` is checked against the grant of window "main";
// any other name is taken only from the page's own origin.
void route_request(BridgeState& bridge, const InvokeRequest& request, const InvokeReply& reply);

}  // namespace wh
