#include "framework/bridge/document_reset.hpp"

namespace wh {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_STARTED) return;
  auto& st = *static_cast<BridgeState*>(data);
  // A new document has no listeners yet: hold events until it asks for them.
  st.events->set_page_ready(false);
  st.page_side_channel = false;
  forget_pending(st);
}

void forget_pending(BridgeState& st) {
  st.answers->clear();
  st.staged_requests.clear();
}

}  // namespace wh
