#include "workspace/commands.hpp"
#include "workspace/git_branches.hpp"
#include "workspace/git_changes.hpp"
#include "workspace/git_diff.hpp"
#include "workspace/git_log.hpp"
#include "workspace/git_status.hpp"

namespace wh {
std::vector<CommandEntry> git_commands() {
  const PathArg cwd{"cwd"};
  const PathListArg paths{"paths"};
  const PathArg file_path{"filePath"};
  std::vector<CommandEntry> commands;
  commands.push_back(make_command("git_status", git_status, cwd));
  commands.push_back(make_command("git_add", git_add, cwd, paths));
  commands.push_back(make_command("git_reset", git_reset, cwd, paths));
  commands.push_back(make_command("git_discard", git_discard, cwd, paths));
  commands.push_back(make_command("git_commit", git_commit, cwd, TextArg{"message"}));
  commands.push_back(make_command("git_push", git_push, cwd));
  commands.push_back(make_command("git_pull", git_pull, cwd));
  commands.push_back(make_command("git_log", git_log, cwd, SizeArg{"count"}));
  commands.push_back(make_command("git_branches", git_branches, cwd));
  commands.push_back(make_command("git_checkout", git_checkout, cwd, TextArg{"branch"}));
  commands.push_back(make_command("git_diff_file", git_diff_file, cwd, file_path));
  commands.push_back(make_command("git_show_head", git_show_head, cwd, file_path));
  commands.push_back(make_command("git_diff_text", git_diff_text, cwd, file_path));
  return commands;
}
}  // namespace wh
