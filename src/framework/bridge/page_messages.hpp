#pragma once
// The user messages the page's extension sends the window: small calls and staged requests.
#include <webkit2/webkit2.h>

namespace wh {

// The web view's user-message-received handler.
gboolean on_page_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer bridge);

}  // namespace wh
