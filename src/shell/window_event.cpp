/*
 * On a close request, stops the back end and then the terminal; other window events are ignored.
 */
#include "shell/window_event.hpp"

#include "backend/commands.hpp"
#include "workspace/commands.hpp"

namespace wh {
void handle_window_event(FrameworkWindowEvent event) {
  if (event != FrameworkWindowEvent::CloseRequested) return;
  stop_backend_on_close();
  close_terminal_on_close();
}
}  // namespace wh
