#pragma once
// The argument and environment lists that a started program receives.
#include <string>
#include <vector>

namespace wh {
// The program's name or path first, then its arguments.
std::vector<std::string> argument_list(const std::string& program,
                                       const std::vector<std::string>& args);
// This process's environment with the `set` entries ("NAME=value") in place of same-named
// ones, and those not yet there added at the end.
std::vector<std::string> environment_with(const std::vector<std::string>& set);
// Each text's characters and a closing null, as exec takes them; valid while the texts are.
std::vector<char*> exec_pointers(std::vector<std::string>& texts);
}  // namespace wh
