#include "workspace/commands.hpp"

namespace wh {
std::vector<CommandEntry> file_commands() { return {}; }
}  // namespace wh
