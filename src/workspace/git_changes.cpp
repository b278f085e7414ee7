/*
 * Runs git commands that change the index, the work tree or the remote, and reports only success
 * or git's error text. Local commands go through run_git, and push and pull go through
 * run_remote_git with the caller's stop token. Path lists are always placed after "--".
 * git_discard checks each path before asking git to restore it.
 */
#include "workspace/git_changes.hpp"

#include <filesystem>

#include "workspace/git_run.hpp"

namespace wh {
namespace {
std::expected<void, std::string> run_dropping_output(const std::vector<std::string>& args,
                                                     const std::string& cwd) {
  auto out = run_git(args, cwd);
  if (!out) return std::unexpected(out.error());
  return {};
}

// The paths go after the caller's "--", so a path beginning with "-" is never read as an option.
std::vector<std::string> with_paths(std::vector<std::string> args,
                                    const std::vector<std::string>& paths) {
  args.insert(args.end(), paths.begin(), paths.end());
  return args;
}

// Following links, a link whose target is gone counts as missing, and any error also counts as
// missing.
bool exists_following_links(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Whether the index holds the path itself or files below it, taken literally so that a
// missing name with wildcard characters does not stand for other files.
bool index_holds(const std::string& cwd, const std::string& path) {
  // A failing git counts the same as empty output: not held.
  auto out = run_git({"ls-files", "--", ":(literal)" + path}, cwd);
  return out && !out->empty();
}
}  // namespace

std::expected<void, std::string> git_add(const std::string& cwd,
                                         const std::vector<std::string>& paths) {
  return run_dropping_output(with_paths({"add", "--"}, paths), cwd);
}

std::expected<void, std::string> git_reset(const std::string& cwd,
                                           const std::vector<std::string>& paths) {
  return run_dropping_output(with_paths({"reset", "HEAD", "--"}, paths), cwd);
}

std::expected<void, std::string> git_discard(const std::string& cwd,
                                             const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // A path that is neither on disk nor in the index is skipped, since checkout would fail on it
    // and end the loop.
    if (!exists_following_links(std::filesystem::path(cwd) / path) && !index_holds(cwd, path)) {
      continue;
    }
    // The first failure is returned, and paths already restored stay restored.
    if (auto done = run_dropping_output({"checkout", "--", path}, cwd); !done) return done;
  }
  return {};
}

std::expected<void, std::string> git_commit(const std::string& cwd, const std::string& message) {
  // The message is the single argument after -m, so even one beginning with "-" is taken as the
  // message.
  return run_dropping_output({"commit", "-m", message}, cwd);
}

std::expected<void, std::string> git_push(const std::string& cwd, std::stop_token stop) {
  if (auto out = run_remote_git({"push"}, cwd, std::move(stop)); !out)
    return std::unexpected(out.error());
  return {};
}

std::expected<void, std::string> git_pull(const std::string& cwd, std::stop_token stop) {
  if (auto out = run_remote_git({"pull"}, cwd, std::move(stop)); !out)
    return std::unexpected(out.error());
  return {};
}
}  // namespace wh
