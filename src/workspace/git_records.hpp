/*
 * Defines plain records for file status, branch status, commits and diff lines, each comparable
 * with ==. Each record also has a to_json overload that builds a JSON object keyed by the field
 * names, in declaration order.
 */
#pragma once
// The records the git commands hand to the page, with their JSON forms in field order.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace wh {
struct FileStatus {
  std::string path;
  std::string status;  // "added", "deleted", "modified", "untracked" or "conflicted" (unmerged)
  // True for the index side of a change and false for the work-tree or untracked side.
  bool staged = false;
  bool operator==(const FileStatus&) const = default;
};

struct GitStatus {
  // Kept as "HEAD" when the status parser sees a detached head.
  std::string branch = "HEAD";
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  std::vector<FileStatus> files;
  bool operator==(const GitStatus&) const = default;
};

struct CommitInfo {
  std::string hash;
  std::string short_hash;
  std::string author;
  std::string date;
  std::string message;
  bool operator==(const CommitInfo&) const = default;
};

struct DiffLine {
  // The line number that a diff line refers to.
  std::uint32_t line = 0;
  std::string type;  // "added" or "deleted"
  bool operator==(const DiffLine&) const = default;
};

// Assigning an empty object first drops anything j held before the keys are set.
inline void to_json(Json& j, const FileStatus& f) {
  j = Json::object();
  j["path"] = f.path;
  j["status"] = f.status;
  j["staged"] = f.staged;
}

inline void to_json(Json& j, const GitStatus& s) {
  j = Json::object();
  j["branch"] = s.branch;
  j["ahead"] = s.ahead;
  j["behind"] = s.behind;
  // Each file is turned into JSON through the FileStatus overload above.
  j["files"] = s.files;
}

inline void to_json(Json& j, const CommitInfo& c) {
  j = Json::object();
  j["hash"] = c.hash;
  j["short_hash"] = c.short_hash;
  j["author"] = c.author;
  j["date"] = c.date;
  j["message"] = c.message;
}

inline void to_json(Json& j, const DiffLine& d) {
  j = Json::object();
  j["line"] = d.line;
  j["type"] = d.type;
}
}  // namespace wh
