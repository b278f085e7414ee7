#include "workspace/git_log.hpp"

#include "platform/text_rules.hpp"
#include "workspace/git_run.hpp"

namespace wh {
namespace {
constexpr std::string_view kEndMarker = "---END---";

void read_block(std::string_view block, std::vector<CommitInfo>& into) {
  if (block.starts_with("\r\n")) {
    block.remove_prefix(2);
  } else if (block.starts_with('\n')) {
    block.remove_prefix(1);
  }
  const auto lines = split_lines(block);
  if (lines.size() < 5) return;
  auto field = [&](std::size_t i) { return std::string(trim_unicode(lines[i])); };
  into.push_back({field(0), field(1), field(2), field(3), field(4)});
}
}  // namespace

std::vector<CommitInfo> parse_git_log(std::string_view output) {
  std::vector<CommitInfo> commits;
  for (;;) {
    const auto end = output.find(kEndMarker);
    read_block(output.substr(0, end), commits);
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + kEndMarker.size());
  }
  return commits;
}

std::expected<std::vector<CommitInfo>, std::string> git_log(const std::string& cwd,
                                                            std::uint64_t count) {
  auto out = run_git({"log", "--max-count=" + std::to_string(count),
                      "--pretty=format:%H%n%h%n%an%n%ai%n%s%n---END---"},
                     cwd);
  if (!out) return std::unexpected(out.error());
  return parse_git_log(*out);
}
}  // namespace wh
