#pragma once

namespace wh {
// The user script that defines window.__WRENHAVEN_INTERNALS__ and window.__WRENHAVEN__: the text
// of bridge_script.js beside this file.
const char* bridge_script();
}  // namespace wh
