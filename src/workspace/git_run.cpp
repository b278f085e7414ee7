#include "workspace/git_run.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/run_capture.hpp"
#include "platform/text_rules.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
// A repository's own config may name commands; opening a folder must not run them. Reads do
// without the file-system monitor and signature checks, and diffs without external diff tools
// and text converters. None of this shows in the error texts.
// core.quotePath off: names as they are; otherwise git prints every non-ASCII byte of a path
// as an octal escape inside quotes, and the page could not stage or open a Chinese-named file.
const std::vector<std::string> kNoConfiguredCommands = {
    "-c", "core.fsmonitor=false", "-c", "log.showSignature=false", "-c", "core.quotePath=false"};
const std::vector<std::string> kNoDiffCommands = {"--no-ext-diff", "--no-textconv"};

constexpr std::chrono::seconds kRemoteSilence{60};

// git runs without a terminal to answer on: a prompt for a user name or a passphrase would
// wait forever. A missing credential fails at once with git's own message instead.
// Optional locks off: the status poll then never holds the index lock that a stage or
// commit (ours, or one in the user's own terminal) needs at the same moment.
std::vector<std::string> prompt_free_environment() {
  std::vector<std::string> env = {"GIT_TERMINAL_PROMPT=0", "GIT_OPTIONAL_LOCKS=0"};
  // A user's own ssh command is left alone.
  if (std::getenv("GIT_SSH_COMMAND") == nullptr && std::getenv("GIT_SSH") == nullptr)
    env.push_back("GIT_SSH_COMMAND=ssh -o BatchMode=yes");
  return env;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return text;
}

// Each line as a terminal leaves it: a progress line rewritten after carriage returns shows
// only its last state.
std::string as_terminal_shows(std::string_view text) {
  std::string shown;
  for (auto line : split_lines(text)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const auto cr = line.rfind('\r'); cr != std::string_view::npos) line.remove_prefix(cr + 1);
    if (!shown.empty()) shown += '\n';
    shown += line;
  }
  return shown;
}

struct GitRun {
  const std::vector<std::string>& args;  // as the command names them
  std::vector<std::string> extra;        // after the subcommand, not shown in errors
  RunWatch watch;
};

std::expected<std::string, std::string> run(const GitRun& git, const std::string& cwd) {
  const auto& args = git.args;
  std::vector<std::string> full = kNoConfiguredCommands;
  full.insert(full.end(), args.begin(), args.end());
  if (!args.empty()) {
    auto at = full.begin() + static_cast<std::ptrdiff_t>(kNoConfiguredCommands.size()) + 1;
    if (args.front() == "diff") {
      at = full.insert(at, kNoDiffCommands.begin(), kNoDiffCommands.end()) +
           static_cast<std::ptrdiff_t>(kNoDiffCommands.size());
    }
    full.insert(at, git.extra.begin(), git.extra.end());
  }
  auto ran = run_capture("git", full, cwd, prompt_free_environment(), git.watch);
  if (!ran) return std::unexpected("执行 git 命令失败: " + ran.error());
  const auto failed = "git " + joined(args) + " 失败: ";
  const auto silent_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(git.watch.silence).count();
  switch (ran->end) {
    case RunEnd::silent:
      return std::unexpected(failed + "远程仓库 " + std::to_string(silent_seconds) +
                             " 秒没有响应，已中止");
    case RunEnd::stopped:
      return std::unexpected(failed + "已取消");
    case RunEnd::exited:
      break;
  }
  if (!ran->success) {
    auto err = decode_utf8_lossy(ran->err);
    if (git.watch.active()) err = as_terminal_shows(err);
    return std::unexpected(failed + std::string(trim_unicode(err)));
  }
  return decode_utf8_lossy(ran->out);
}
}  // namespace

std::chrono::seconds remote_silence() {
  const char* set = std::getenv("WRENHAVEN_GIT_SILENCE_SECONDS");
  if (set == nullptr) return kRemoteSilence;
  const std::string_view text(set);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds <= 0)
    return kRemoteSilence;
  return std::chrono::seconds(seconds);
}

std::expected<std::string, std::string> run_git(const std::vector<std::string>& args,
                                                const std::string& cwd) {
  return run({args, {}, {}}, cwd);
}

std::expected<std::string, std::string> run_remote_git(const std::vector<std::string>& args,
                                                       const std::string& cwd,
                                                       std::stop_token stop) {
  // Progress is what tells a slow transfer from a machine that has stopped answering.
  return run({args, {"--progress"}, {remote_silence(), std::move(stop)}}, cwd);
}
}  // namespace wh
