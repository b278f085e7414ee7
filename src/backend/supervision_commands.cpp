#include "backend/commands.hpp"

#include <utility>

#include "backend/supervision.hpp"

namespace wh {

std::vector<CommandEntry> backend_supervision_commands() {
  std::vector<CommandEntry> commands;
  commands.push_back(make_command(
      "start_backend",
      [](std::string workspace_path, std::uint16_t port) {
        return start_backend(workspace_path, port);
      },
      PathArg{"workspacePath"}, U16Arg{"port"}));
  commands.push_back(make_command("stop_backend", [] { return stop_backend(); }));
  commands.push_back(make_command("backend_status", [] { return backend_status(); }));
  // The workspace is accepted and not used: the log lives beside the executable.
  commands.push_back(make_command(
      "read_cli_log", [](std::string) { return read_cli_log(); }, TextArg{"workspacePath"}));
  return commands;
}

// The window is closing: end the back end we started and reap it, without a log line.
void stop_backend_on_close() {
  (void)BACKEND_PROCESS.with(
      [](std::optional<ChildProcess>& stored) { (void)end_stored_child(stored); });
}

}  // namespace wh
