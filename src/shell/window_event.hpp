#pragma once

namespace wh {
enum class WindowEvent { CloseRequested, Resized, Moved, Focused, ScaleChanged, ThemeChanged, DragDrop, Destroyed };

// On a close request: stop the back end the shell started, then close the terminal. The close
// itself goes on as usual.
void handle_window_event(WindowEvent event);
}  // namespace wh
