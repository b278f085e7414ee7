#pragma once
// The status of a work tree: branch, upstream counts and changed files.
#include <expected>
#include <string>
#include <string_view>

#include "workspace/git_records.hpp"

namespace wh {
// Reads the output of `git status --porcelain=v2 --branch`.
GitStatus parse_git_status(std::string_view porcelain);

std::expected<GitStatus, std::string> git_status(const std::string& cwd);
}  // namespace wh
