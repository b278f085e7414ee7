#include "workspace/git_branches.hpp"

#include "platform/text_rules.hpp"
#include "workspace/git_run.hpp"

namespace wh {
std::vector<std::string> parse_git_branches(std::string_view output) {
  std::vector<std::string> names;
  for (auto line : split_lines(output)) {
    while (line.starts_with('*')) line.remove_prefix(1);
    line = trim_unicode(line);
    if (!line.empty()) names.emplace_back(line);
  }
  return names;
}

std::expected<std::vector<std::string>, std::string> git_branches(const std::string& cwd) {
  auto out = run_git({"branch", "--list"}, cwd);
  if (!out) return std::unexpected(out.error());
  return parse_git_branches(*out);
}

std::expected<void, std::string> git_checkout(const std::string& cwd, const std::string& branch) {
  if (branch.starts_with('-')) {
    return std::unexpected("git checkout " + branch + " 失败: 分支名不能以 \"-\" 开头");
  }
  if (branch.find('\0') != std::string::npos)
    return std::unexpected(std::string("git checkout 失败: 分支名不能包含 NUL 字符"));
  // Read as a branch only: without "--" a name such as "." is taken as paths to restore, and
  // uncommitted work is discarded.
  auto out = run_git({"checkout", branch, "--"}, cwd);
  if (!out) return std::unexpected(out.error());
  return {};
}
}  // namespace wh
