#pragma once
// A new document or a new web process forgets every token, staged request and waiting answer:
// the answer to a call of a former document goes nowhere.
#include <webkit2/webkit2.h>

#include "framework/bridge/bridge_state.hpp"

namespace wh {

// The web view's load-changed handler: a document that starts has no listeners yet.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer bridge);
// The answers and staged requests of the pages so far.
void forget_pending(BridgeState& bridge);

}  // namespace wh
