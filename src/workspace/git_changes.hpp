#pragma once
// Commands that change the index, the work tree or the remote; git's output is dropped.
#include <expected>
#include <stop_token>
#include <string>
#include <vector>

namespace wh {
std::expected<void, std::string> git_add(const std::string& cwd,
                                         const std::vector<std::string>& paths);
// An empty list unstages everything.
std::expected<void, std::string> git_reset(const std::string& cwd,
                                           const std::vector<std::string>& paths);
// Gives each path back its content from the index, stopping at the first failure. A path
// missing from the work tree is restored when the index holds it and skipped otherwise.
std::expected<void, std::string> git_discard(const std::string& cwd,
                                             const std::vector<std::string>& paths);
std::expected<void, std::string> git_commit(const std::string& cwd, const std::string& message);
// Push and pull talk to the remote: ended when it leaves them without a word for long, or
// when `stop` is requested (see run_remote_git).
std::expected<void, std::string> git_push(const std::string& cwd, std::stop_token stop = {});
std::expected<void, std::string> git_pull(const std::string& cwd, std::stop_token stop = {});
}  // namespace wh
