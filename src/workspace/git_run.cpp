#include "workspace/git_run.hpp"

#include <cstdlib>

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

// git runs on the event-loop thread with the terminal the application was started from: a
// prompt there for a user name or a passphrase would freeze the window. A missing credential
// fails at once with git's own message instead.
std::vector<std::string> prompt_free_environment() {
  std::vector<std::string> env = {"GIT_TERMINAL_PROMPT=0"};
  // A user's own ssh command is left alone.
  if (std::getenv("GIT_SSH_COMMAND") == nullptr && std::getenv("GIT_SSH") == nullptr)
    env.push_back("GIT_SSH_COMMAND=ssh -o BatchMode=yes");
  return env;
}
}  // namespace

std::expected<std::string, std::string> run_git(const std::vector<std::string>& args,
                                                const std::string& cwd) {
  std::vector<std::string> full = kNoConfiguredCommands;
  full.insert(full.end(), args.begin(), args.end());
  if (!args.empty() && args.front() == "diff")
    full.insert(full.begin() + static_cast<std::ptrdiff_t>(kNoConfiguredCommands.size()) + 1,
                kNoDiffCommands.begin(), kNoDiffCommands.end());
  auto run = run_capture("git", full, cwd, prompt_free_environment());
  if (!run) return std::unexpected("执行 git 命令失败: " + run.error());
  if (!run->success) {
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) joined += ' ';
      joined += args[i];
    }
    return std::unexpected("git " + joined +
                           " 失败: " + std::string(trim_unicode(decode_utf8_lossy(run->err))));
  }
  return decode_utf8_lossy(run->out);
}
}  // namespace wh
