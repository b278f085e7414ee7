/*
 * Registers the four terminal commands the page can call. Each is a small lambda that forwards its
 * parsed arguments to the matching operation on the process-wide TERMINAL_STATE slot.
 */
#include "workspace/commands.hpp"
#include "workspace/terminal.hpp"

namespace wh {
std::vector<CommandEntry> terminal_commands() {
  std::vector<CommandEntry> commands;
  commands.push_back(make_command(
      "terminal_start",
      [](AppHandle app, std::uint16_t rows, std::uint16_t cols, std::optional<std::string> cwd) {
        // cwd may be absent; the start operation then falls back to the profile folder or the
        // program's own folder.
        return terminal_start(TERMINAL_STATE, app, rows, cols, cwd);
      },
      AppHandleArg{}, U16Arg{"rows"}, U16Arg{"cols"}, OptionalPathArg{"cwd"}));
  commands.push_back(make_command(
      "terminal_write", [](std::string data) { return terminal_write(TERMINAL_STATE, data); },
      TextArg{"data"}));
  commands.push_back(make_command(
      "terminal_resize",
      [](std::uint16_t rows, std::uint16_t cols) {
        return terminal_resize(TERMINAL_STATE, rows, cols);
      },
      U16Arg{"rows"}, U16Arg{"cols"}));
  // Takes no arguments and closes whatever terminal is open.
  commands.push_back(make_command("terminal_kill", [] { return terminal_kill(TERMINAL_STATE); }));
  return commands;
}

// An unusable lock leaves the terminal as it is; the window closes all the same.
void close_terminal_on_close() {
  (void)terminal_kill(TERMINAL_STATE);
}
}  // namespace wh
