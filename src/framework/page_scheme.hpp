#pragma once
#include <webkit2/webkit2.h>

#include "framework/app_state.hpp"

namespace wh {
// Serves the embedded page files under the page's origin.
void register_page_scheme(WebKitWebContext* context, WindowApp::State& state);
// "/" and "" name the index document; percent escapes are decoded.
std::string page_path_for(const char* request_path);
}  // namespace wh
