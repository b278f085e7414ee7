#pragma once
// One file's changes against HEAD: changed line numbers, diff text, committed content.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/git_records.hpp"

namespace wh {
// Reads a unified diff into the added and deleted lines, numbered in the new file.
std::vector<DiffLine> parse_diff_lines(std::string_view diff);

// Never fails: a file git cannot diff has no changed lines.
std::vector<DiffLine> git_diff_file(const std::string& cwd, const std::string& file_path);
std::expected<std::string, std::string> git_diff_text(const std::string& cwd,
                                                      const std::string& file_path);
std::expected<std::string, std::string> git_show_head(const std::string& cwd,
                                                      const std::string& file_path);
}  // namespace wh
