#include "workspace/commands.hpp"

namespace wh {
std::vector<CommandEntry> terminal_commands() { return {}; }
void close_terminal_on_close() {}
}  // namespace wh
