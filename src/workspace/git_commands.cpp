#include <mutex>

#include "platform/json_text.hpp"
#include "workspace/commands.hpp"
#include "workspace/git_branches.hpp"
#include "workspace/git_changes.hpp"
#include "workspace/git_diff.hpp"
#include "workspace/git_log.hpp"
#include "workspace/git_status.hpp"

namespace wh {
namespace {
// git on a large repository, a commit's hooks or a remote that does not answer may take long:
// every git command is answered off the loop, with the JSON its handler gives.
CommandEntry off_loop(CommandEntry entry) {
  entry.json_text = [handler = entry.handler](
                        const CommandCall& call) -> std::expected<std::string, std::string> {
    auto result = handler(call);
    if (!result) return std::unexpected(std::move(result.error()));
    return json_text(*result);
  };
  entry.off_loop = true;
  return entry;
}

// Commands that write the index or the work tree (a pull's merge among them) still run one at
// a time, as on the loop: two at once would have one of them fail on git's index lock.
std::mutex& writing() {
  static std::mutex lock;
  return lock;
}

template <typename F>
auto one_at_a_time(F fn) {
  return [fn](const auto&... args) {
    std::lock_guard lock(writing());
    return fn(args...);
  };
}
}  // namespace

std::vector<CommandEntry> git_commands() {
  const PathArg cwd{"cwd"};
  const PathListArg paths{"paths"};
  const PathArg file_path{"filePath"};
  std::vector<CommandEntry> commands;
  auto add = [&](CommandEntry entry) { commands.push_back(off_loop(std::move(entry))); };
  add(make_command("git_status", git_status, cwd));
  add(make_command("git_add", one_at_a_time(git_add), cwd, paths));
  add(make_command("git_reset", one_at_a_time(git_reset), cwd, paths));
  add(make_command("git_discard", one_at_a_time(git_discard), cwd, paths));
  add(make_command("git_commit", one_at_a_time(git_commit), cwd, TextArg{"message"}));
  add(make_command("git_push", git_push, cwd, StopArg{}));
  commands.back().waits_on_network = true;
  add(make_command("git_pull", one_at_a_time(git_pull), cwd, StopArg{}));
  commands.back().waits_on_network = true;
  add(make_command("git_log", git_log, cwd, SizeArg{"count"}));
  add(make_command("git_branches", git_branches, cwd));
  add(make_command("git_checkout", one_at_a_time(git_checkout), cwd, TextArg{"branch"}));
  add(make_command("git_diff_file", git_diff_file, cwd, file_path));
  add(make_command("git_show_head", git_show_head, cwd, file_path));
  add(make_command("git_diff_text", git_diff_text, cwd, file_path));
  return commands;
}
}  // namespace wh
