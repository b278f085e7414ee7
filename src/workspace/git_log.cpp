#include "workspace/git_log.hpp"

#include "platform/text_rules.hpp"
#include "workspace/git_run.hpp"

namespace wh {
namespace {
// Fields and commits are both separated by NUL (the format's %x00 and -z), which no commit
// text can hold: a subject may say anything.
constexpr std::string_view kFormat = "--pretty=format:%H%x00%h%x00%an%x00%ai%x00%s";
constexpr std::size_t kFields = 5;
}  // namespace

std::vector<CommitInfo> parse_git_log(std::string_view output) {
  std::vector<CommitInfo> commits;
  std::vector<std::string> fields;
  auto take = [&](std::string_view field) {
    fields.emplace_back(trim_unicode(field));
    if (fields.size() < kFields) return;
    commits.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                       std::move(fields[3]), std::move(fields[4])});
    fields.clear();
  };
  if (output.empty()) return commits;
  for (;;) {
    const auto end = output.find('\0');
    take(output.substr(0, end));
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return commits;
}

std::expected<std::vector<CommitInfo>, std::string> git_log(const std::string& cwd,
                                                            std::uint64_t count) {
  auto out =
      run_git({"log", "--max-count=" + std::to_string(count), std::string(kFormat), "-z"}, cwd);
  if (!out) return std::unexpected(out.error());
  return parse_git_log(*out);
}
}  // namespace wh
