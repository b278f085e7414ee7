#pragma once
// The recent history of the current branch.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/git_records.hpp"

namespace wh {
// Reads the output of `git log -z` with the five fields of a commit separated by NUL.
std::vector<CommitInfo> parse_git_log(std::string_view output);

// At most `count` commits, newest first.
std::expected<std::vector<CommitInfo>, std::string> git_log(const std::string& cwd,
                                                            std::uint64_t count);
}  // namespace wh
