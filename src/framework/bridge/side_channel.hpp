#pragma once
// The window's end of the side channel (side_channel_names.hpp): large answers leave as memory
// files, large requests arrive as memory files. Only the page's own origin is ever given or
// taken bytes this way.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string>

#include "command/bridge_types.hpp"
#include "framework/bridge/bridge_state.hpp"
#include "framework/bridge/reply_holder.hpp"
#include "platform/unique_fd.hpp"

namespace wh {

// Names the folder of the page's extension module when the web process starts.
void use_side_channel(WebKitWebContext* context);
// Whether the view shows the page's own origin.
bool shows_page(WebKitWebView* view);
// Holds a large request the page's web process handed over until the call that names it.
void stage_request(BridgeState& bridge, WebKitUserMessage* message);
// The token under which the page receives the bytes, which are then released; nothing (and the
// bytes kept) if they could not be sent. JSON text goes as ASCII (json_text.hpp).
std::optional<std::string> push_to_page(WebKitWebView* view, std::string& bytes, bool json);
// The same for bytes in a memory file whose Base64 is the answer: the page encodes them. The
// file is taken only when it is sent.
std::optional<std::string> push_base64_to_page(WebKitWebView* view, UniqueFd& file,
                                               std::size_t bytes);
// A large answer goes to the page's end; the envelope then names its token.
void push_payload(BridgeState& bridge, Envelope& envelope);
// Settles with the Base64 of what fill writes: encoded by the page's end (the window process
// never holds the bytes nor their encoding), or here when the answer is small or cannot be
// sent. False, fill not called, while the view does not show the page.
bool answer_base64(BridgeState& bridge, ReplyHolder& holder, const Base64Fill& fill);

}  // namespace wh
