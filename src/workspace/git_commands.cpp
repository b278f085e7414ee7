#include "workspace/commands.hpp"

namespace wh {
std::vector<CommandEntry> git_commands() { return {}; }
}  // namespace wh
