#pragma once
// The script message handler `wrenhaven` with reply: the small call's text where the extension
// cannot take it, calls with staged texts, and calls whose arguments are bytes.
#include <webkit2/webkit2.h>

namespace wh {

// The content manager's script-message-with-reply-received handler.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer bridge);

}  // namespace wh
