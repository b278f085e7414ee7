#pragma once
// Small calls of the bridge as user messages to the window process, answered straight into the
// page's callback. The script message's reply reaches the page as a promise, and every step
// between the answer's arrival and the caller costs the round trip far more than its own work
// on this kind of machine (caches are cold after each wake-up). Written against the engine's C
// interface: its GLib wrapper marshals every argument through closures and wrapper objects.
#include <JavaScriptCore/JavaScript.h>
#include <glib.h>

#include <cstdint>

typedef struct _WebKitWebPage WebKitWebPage;

namespace wh {

// Which page and which of its documents a call function belongs to.
struct CallTarget {
  guint64 page;
  std::uint64_t document;
};

// The page the target names while it still shows that document and its own origin, or null.
using CallPageLookup = WebKitWebPage* (*)(const CallTarget& target);

// call(text, done) for the document: sends the call's JSON text under `message_name` and calls
// done(envelope) with the reply's text, or done(null) when there is none. Returns false when
// the text cannot be sent, and the caller then posts it itself. Set as `name` on `object`.
void add_call_function(JSGlobalContextRef global, JSObjectRef object, const char* name,
                       const char* message_name, CallTarget target, CallPageLookup lookup);

}  // namespace wh
