#include "framework/bridge/page_messages.hpp"

#include <cstring>

#include "framework/bridge/call_message.hpp"
#include "framework/bridge/side_channel.hpp"
#include "framework/bridge/side_channel_names.hpp"

namespace wh {

gboolean on_page_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  auto& st = *static_cast<BridgeState*>(data);
  const char* name = webkit_user_message_get_name(message);
  // A call left unhandled is answered by the engine with an error, which the page's call
  // settles as "no answer".
  if (std::strcmp(name, side_channel::kCallMessage) == 0)
    return shows_page(view) && answer_call_message(st, message) ? TRUE : FALSE;
  if (std::strcmp(name, side_channel::kRequestMessage) != 0) return FALSE;
  if (shows_page(view)) stage_request(st, message);
  return TRUE;
}

}  // namespace wh
