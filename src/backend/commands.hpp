#pragma once
// The back-end subsystem's commands and its part of the window-close handler.
#include <vector>

#include "command/command.hpp"

namespace wh {
// start_backend, stop_backend, backend_status, read_cli_log
std::vector<CommandEntry> backend_supervision_commands();
// list_agents, list_skills, toggle_agent, toggle_skill, init_workspace_config,
// read_global_chat_model
std::vector<CommandEntry> agent_config_commands();
// Kills and reaps the back end the shell started, if any.
void stop_backend_on_close();
}  // namespace wh
