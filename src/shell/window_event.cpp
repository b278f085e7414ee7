#include "shell/window_event.hpp"

#include "backend/commands.hpp"
#include "workspace/commands.hpp"

namespace wh {
void handle_window_event(WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return;
  stop_backend_on_close();
  close_terminal_on_close();
}
}  // namespace wh
