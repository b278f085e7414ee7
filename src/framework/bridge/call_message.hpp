#pragma once
// Small calls as the user message `wh-call` from the page's extension, answered in the
// message's reply with the envelope's JSON text.
#include <webkit2/webkit2.h>

#include "framework/bridge/bridge_state.hpp"

namespace wh {

// False, and unanswered, when the message is not a call.
bool answer_call_message(BridgeState& bridge, WebKitUserMessage* message);

}  // namespace wh
