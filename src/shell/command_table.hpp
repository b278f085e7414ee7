#pragma once
#include "command/dispatch.hpp"

namespace wh {
// The table of every command this build offers.
const CommandTable& command_table();
}  // namespace wh
