#include "workspace/git_diff.hpp"

#include <cstdint>
#include <optional>

#include "platform/text_rules.hpp"
#include "workspace/git_run.hpp"

namespace wh {
namespace {
// A decimal number that fits 32 bits unsigned; one leading "+" is allowed.
std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The number after `sign` up to a blank or comma, and the line count after the comma
// (1 when git leaves it out).
struct Range {
  std::optional<std::uint32_t> start;
  std::uint32_t count = 0;
};

Range read_range(std::string_view header, char sign) {
  Range range;
  const auto at = header.find(sign);
  if (at == std::string_view::npos) return range;
  auto rest = header.substr(at + 1);
  const auto end = rest.find_first_of(" ,");
  range.start = read_u32(rest.substr(0, end));
  range.count = 1;
  if (end != std::string_view::npos && rest[end] == ',') {
    auto count = rest.substr(end + 1);
    range.count = read_u32(count.substr(0, count.find(' '))).value_or(0);
  }
  return range;
}
}  // namespace

std::vector<DiffLine> parse_diff_lines(std::string_view diff) {
  std::vector<DiffLine> lines;
  if (trim_unicode(diff).empty()) return lines;
  std::uint32_t counter = 0;
  // Lines of the current hunk still to come; while any remain, a line's first character says
  // what it is, so removed text beginning "--" or added text beginning "++" is not a header.
  std::uint32_t old_left = 0, new_left = 0;
  for (auto line : split_lines(diff)) {
    if (line.starts_with("@@")) {
      const auto old_range = read_range(line.substr(0, line.find('+')), '-');
      const auto new_range = read_range(line, '+');
      if (new_range.start) counter = *new_range.start;
      old_left = old_range.start ? old_range.count : 0;
      new_left = new_range.start ? new_range.count : 0;
      continue;
    }
    if (old_left > 0 || new_left > 0) {
      if (line.starts_with('+') && new_left > 0) {
        lines.push_back({counter++, "added"});
        --new_left;
        continue;
      }
      if (line.starts_with('-') && old_left > 0) {
        lines.push_back({counter, "deleted"});
        --old_left;
        continue;
      }
      // git's remark on a missing final line break is no line of either file.
      if (line.starts_with('\\')) continue;
      if (old_left > 0) --old_left;
      if (new_left > 0) --new_left;
      ++counter;
      continue;
    }
    if (line.starts_with('+') && !line.starts_with("+++")) {
      lines.push_back({counter++, "added"});
    } else if (line.starts_with('-') && !line.starts_with("---")) {
      lines.push_back({counter, "deleted"});
    } else {
      ++counter;
    }
  }
  return lines;
}

std::vector<DiffLine> git_diff_file(const std::string& cwd, const std::string& file_path) {
  auto out = run_git({"diff", "HEAD", "--", file_path}, cwd);
  if (!out) out = run_git({"diff", "--", file_path}, cwd);
  if (!out) return {};
  return parse_diff_lines(*out);
}

std::expected<std::string, std::string> git_diff_text(const std::string& cwd,
                                                      const std::string& file_path) {
  auto first = run_git({"diff", "HEAD", "--", file_path}, cwd);
  if (!first) return run_git({"diff", "--", file_path}, cwd);
  if (!trim_unicode(*first).empty()) return first;
  auto staged = run_git({"diff", "--cached", "--", file_path}, cwd);
  if (!staged) return first;
  return staged;
}

std::expected<std::string, std::string> git_show_head(const std::string& cwd,
                                                      const std::string& file_path) {
  return run_git({"show", "HEAD:" + file_path}, cwd);
}
}  // namespace wh
