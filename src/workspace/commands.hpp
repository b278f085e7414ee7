#pragma once
// The workspace subsystem's commands and its part of the window-close handler.
#include <vector>

#include "command/command.hpp"

namespace wh {
// The fourteen file and folder commands, and the folder watch's poll.
std::vector<CommandEntry> file_commands();
// The thirteen git commands.
std::vector<CommandEntry> git_commands();
// terminal_start, terminal_write, terminal_resize, terminal_kill
std::vector<CommandEntry> terminal_commands();
// Closes the open terminal, if any.
void close_terminal_on_close();
}  // namespace wh
