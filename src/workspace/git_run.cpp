#include "workspace/git_run.hpp"

#include "platform/run_capture.hpp"
#include "platform/text_rules.hpp"
#include "platform/utf8.hpp"

namespace wh {
std::expected<std::string, std::string> run_git(const std::vector<std::string>& args,
                                                const std::string& cwd) {
  auto run = run_capture("git", args, cwd);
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
