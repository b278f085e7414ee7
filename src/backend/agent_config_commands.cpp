/*
 * Builds the agent, skill, workspace-config and chat-model command table: each entry pairs a
 * command name with a lambda that forwards to a back-end function. The argument descriptors are
 * listed in the order of the lambda's parameters.
 */
#include "backend/agent_skill.hpp"
#include "backend/commands.hpp"
#include "backend/disabled_marker.hpp"
#include "backend/global_chat_model.hpp"
#include "backend/workspace_config.hpp"

namespace wh {
std::vector<CommandEntry> agent_config_commands() {
  std::vector<CommandEntry> commands;
  commands.push_back(make_command("list_agents", [] { return list_agents(); }));
  commands.push_back(make_command("list_skills", [] { return list_skills(); }));
  // Agents and skills share toggle_disabled_marker; only the argument name the page sends differs.
  commands.push_back(make_command(
      "toggle_agent",
      [](std::string path, bool enabled) { return toggle_disabled_marker(path, enabled); },
      PathArg{"agentPath"}, BoolArg{"enabled"}));
  commands.push_back(make_command(
      "toggle_skill",
      [](std::string path, bool enabled) { return toggle_disabled_marker(path, enabled); },
      PathArg{"skillPath"}, BoolArg{"enabled"}));
  commands.push_back(make_command(
      "init_workspace_config", [](std::string path) { return init_workspace_config(path); },
      PathArg{"workspacePath"}));
  commands.push_back(
      make_command("read_global_chat_model", [] { return read_global_chat_model(); }));
  return commands;
}
}  // namespace wh
