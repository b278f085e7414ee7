#pragma once
// The one way the git commands start git.
#include <chrono>
#include <expected>
#include <stop_token>
#include <string>
#include <vector>

namespace wh {
// Runs git with `args` in `cwd` and returns its standard output (lossy UTF-8, untrimmed).
// Errors: "执行 git 命令失败: " and the system error when git cannot be started;
// "git <args joined by blanks> 失败: " and git's trimmed standard error when it exits non-zero.
std::expected<std::string, std::string> run_git(const std::vector<std::string>& args,
                                                const std::string& cwd);

// How long git that talks to another machine may go without a word: 60 s, or the whole
// seconds in WRENHAVEN_GIT_SILENCE_SECONDS.
std::chrono::seconds remote_silence();

// run_git for a command that talks to another machine (push, pull): git reports its progress
// as it goes, and the run is ended, with every helper git started, when it stays silent for
// remote_silence() ("git <args> 失败: 远程仓库 <n> 秒没有响应，已中止") or when `stop` is
// requested. Its error shows git's standard error as a terminal would, progress lines settled.
std::expected<std::string, std::string> run_remote_git(const std::vector<std::string>& args,
                                                       const std::string& cwd,
                                                       std::stop_token stop = {});
}  // namespace wh
