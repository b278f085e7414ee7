#pragma once
// The page's answer to a script the window ran in it.
#include <webkit2/webkit2.h>

namespace wh {

// True when a script's answer is the boolean true.
bool answered_true(GObject* view, GAsyncResult* result, bool async_function = false);

}  // namespace wh
