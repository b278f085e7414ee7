#include "backend/commands.hpp"

namespace wh {
std::vector<CommandEntry> agent_config_commands() { return {}; }
}  // namespace wh
