#pragma once
// The one way the git commands start git.
#include <expected>
#include <string>
#include <vector>

namespace wh {
// Runs git with `args` in `cwd` and returns its standard output (lossy UTF-8, untrimmed).
// Errors: "执行 git 命令失败: " and the system error when git cannot be started;
// "git <args joined by blanks> 失败: " and git's trimmed standard error when it exits non-zero.
std::expected<std::string, std::string> run_git(const std::vector<std::string>& args,
                                                const std::string& cwd);
}  // namespace wh
