/*
 * Gathers each subsystem's command entries into one table, built on first use and shared after
 * that.
 */
#include "shell/command_table.hpp"

#include "backend/commands.hpp"
#include "shell/log_commands.hpp"
#include "workspace/commands.hpp"

namespace wh {
namespace {
std::vector<CommandEntry> log_commands() {
  std::vector<CommandEntry> commands;
  commands.push_back(make_command("write_app_log", [](std::string message) { write_app_log(message); },
                                  TextArg{"message"}));
  commands.push_back(make_command("read_desktop_log", [] { return read_desktop_log(); }));
  return commands;
}

std::vector<CommandEntry> all_commands() {
  std::vector<CommandEntry> all;
  // Entries keep this order: file, git, back-end supervision, agent configuration, terminal, then
  // the log commands.
  for (auto part : {file_commands(), git_commands(), backend_supervision_commands(),
                    agent_config_commands(), terminal_commands(), log_commands()}) {
    for (auto& entry : part) all.push_back(std::move(entry));
  }
  return all;
}
}  // namespace

const CommandTable& command_table() {
  // A function-local static is initialised once even when threads call at the same time; later
  // calls return the same table.
  static const CommandTable table(all_commands());
  return table;
}
}  // namespace wh
