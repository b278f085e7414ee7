#pragma once
// Renames that never replace what is at the target: the name is taken or the call fails.
#include <expected>
#include <string>

namespace wh {
// The system's own refusal (RENAME_NOREPLACE); where the file system lacks it, the target's
// name is claimed first (claim_then_rename). The error is an errno value; EEXIST when taken.
std::expected<void, int> rename_no_replace(const std::string& from, const std::string& to);

// Without the system's refusal: a file gets a second name (link) before its first goes; a
// folder moves onto an empty folder made in the target's place, which is all it can replace.
std::expected<void, int> claim_then_rename(const std::string& from, const std::string& to);
}  // namespace wh
