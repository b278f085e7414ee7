#pragma once
#include "framework/window_app.hpp"

namespace wh {
// On a close request: stop the back end the shell started, then close the terminal. The close
// itself goes on as usual.
void handle_window_event(FrameworkWindowEvent event);
}  // namespace wh
