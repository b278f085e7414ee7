#pragma once
// Local branches: listing and switching.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace wh {
// Reads the output of `git branch --list`: one name per line, the current-branch star removed.
std::vector<std::string> parse_git_branches(std::string_view output);

std::expected<std::vector<std::string>, std::string> git_branches(const std::string& cwd);

// A branch beginning with "-" is refused before git runs, as git would read it as an option.
std::expected<void, std::string> git_checkout(const std::string& cwd, const std::string& branch);
}  // namespace wh
