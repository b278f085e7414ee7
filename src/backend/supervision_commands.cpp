#include "backend/commands.hpp"

namespace wh {
std::vector<CommandEntry> backend_supervision_commands() { return {}; }
void stop_backend_on_close() {}
}  // namespace wh
