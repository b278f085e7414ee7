#pragma once
// Calls a command of a list by its name, the way the bridge does.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"

namespace wh::test {
inline CommandResult call_command(const std::vector<CommandEntry>& commands, std::string_view name,
                                  const Json& args, const AppHandle& app = {}) {
  for (const auto& entry : commands) {
    if (entry.name == name) return entry.handler(CommandCall{name, args, false, app});
  }
  ADD_FAILURE() << "no command " << name;
  return std::unexpected("no command " + std::string(name));
}
}  // namespace wh::test
