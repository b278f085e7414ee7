#include "workspace/git_status.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/text_rules.hpp"
#include "workspace/git_path.hpp"
#include "workspace/git_run.hpp"

namespace wh {
namespace {
// Entries keyed by path, kept in the order git first named them; a later entry of the same
// path replaces the earlier one in place.
class EntryMap {
 public:
  // `printed` is the path as git prints it, quoted when its name needs that.
  void put(std::string_view printed, const char* status, bool staged) {
    auto path = unquote_git_path(printed);
    auto [it, fresh] = index_.try_emplace(path, entries_.size());
    if (fresh) {
      entries_.push_back({std::move(path), status, staged});
    } else {
      entries_[it->second].status = status;
    }
  }
  bool contains(const std::string& path) const { return index_.contains(path); }
  std::vector<FileStatus>& entries() { return entries_; }

 private:
  std::vector<FileStatus> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

// A decimal number in the signed 32-bit range (an optional sign allowed), stored unsigned.
std::uint32_t read_count(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return 0;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

std::vector<std::string_view> split_blank_runs(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const auto start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

// The `count` blank-separated fields that lead an entry line, and everything after them
// taken whole: the path keeps every blank of its name.
struct EntryLine {
  std::vector<std::string_view> fields;
  std::string_view rest;
};

std::optional<EntryLine> split_entry(std::string_view line, std::size_t count) {
  EntryLine entry;
  for (std::size_t i = 0; i < count; ++i) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    entry.fields.push_back(line.substr(0, blank));
    line.remove_prefix(blank + 1);
  }
  if (line.empty()) return std::nullopt;
  entry.rest = line;
  return entry;
}

const char* staged_status(char x) {
  if (x == '.' || x == '?') return nullptr;
  if (x == 'A') return "added";
  if (x == 'D') return "deleted";
  return "modified";
}

const char* unstaged_status(char y) {
  if (y == '.' || y == '?') return nullptr;
  if (y == 'D') return "deleted";
  return "modified";
}

struct Collected {
  EntryMap staged, unstaged;
  std::vector<FileStatus> untracked;
};

void read_ordinary(std::string_view line, Collected& into) {
  // 1 XY sub mH mI mW hH hI path
  auto entry = split_entry(line, 8);
  if (!entry || entry->fields[1].empty()) return;
  const auto xy = entry->fields[1];
  const char x = xy[0], y = xy.size() > 1 ? xy[1] : '.';
  if (auto s = staged_status(x)) into.staged.put(entry->rest, s, true);
  if (auto s = unstaged_status(y)) into.unstaged.put(entry->rest, s, false);
}

// One side (index or work tree) of a rename or copy entry: the new path appears, a renamed
// path's old name goes away; anything else reads like an ordinary entry.
void put_moved(EntryMap& map, char code, std::string_view path, std::string_view orig,
               bool staged) {
  if (code == 'R' || code == 'C') {
    map.put(path, "added", staged);
    if (code == 'R' && !orig.empty()) map.put(orig, "deleted", staged);
    return;
  }
  if (auto s = staged ? staged_status(code) : unstaged_status(code)) map.put(path, s, staged);
}

void read_moved(std::string_view line, Collected& into) {
  // 2 XY sub mH mI mW hH hI Xscore path<TAB>origPath
  auto entry = split_entry(line, 9);
  if (!entry || entry->fields[1].empty()) return;
  const auto xy = entry->fields[1];
  const char x = xy[0], y = xy.size() > 1 ? xy[1] : '.';
  auto path = entry->rest;
  std::string_view orig;
  if (const auto tab = path.find('\t'); tab != std::string_view::npos) {
    orig = path.substr(tab + 1);
    path = path.substr(0, tab);
  }
  put_moved(into.staged, x, path, orig, true);
  put_moved(into.unstaged, y, path, orig, false);
}

// A file that a merge left with conflicts: its own status, so that it is not staged (and its
// conflict markers committed) as if it were an ordinary change.
void read_unmerged(std::string_view line, Collected& into) {
  // u XY sub m1 m2 m3 mW h1 h2 h3 path
  if (auto entry = split_entry(line, 10)) into.unstaged.put(entry->rest, "conflicted", false);
}
}  // namespace

GitStatus parse_git_status(std::string_view porcelain) {
  GitStatus status;
  Collected collected;
  for (auto line : split_lines(porcelain)) {
    if (line.size() >= 14 && line.starts_with("# branch.head ")) {
      auto rest = trim_unicode(strip_repeated(line, "# branch.head "));
      if (rest != "(detached)") status.branch = std::string(rest);
    } else if (line.starts_with("# branch.ab ")) {
      auto fields = split_blank_runs(trim_unicode(strip_repeated(line, "# branch.ab ")));
      if (fields.size() >= 2) {
        auto ahead = fields[0], behind = fields[1];
        while (ahead.starts_with('+')) ahead.remove_prefix(1);
        while (behind.starts_with('-')) behind.remove_prefix(1);
        status.ahead = read_count(ahead);
        status.behind = read_count(behind);
      }
    } else if (line.starts_with("1 ")) {
      read_ordinary(line, collected);
    } else if (line.starts_with("2 ")) {
      read_moved(line, collected);
    } else if (line.starts_with("u ")) {
      read_unmerged(line, collected);
    } else if (line.starts_with("? ") && line.size() > 2) {
      collected.untracked.push_back({unquote_git_path(line.substr(2)), "untracked", false});
    }
  }
  // Staged first, then work-tree changes of files without a staged entry, then untracked.
  auto& files = status.files;
  files = std::move(collected.staged.entries());
  for (auto& entry : collected.unstaged.entries()) {
    if (!collected.staged.contains(entry.path)) files.push_back(std::move(entry));
  }
  for (auto& entry : collected.untracked) files.push_back(std::move(entry));
  return status;
}

std::expected<GitStatus, std::string> git_status(const std::string& cwd) {
  auto out = run_git({"status", "--porcelain=v2", "--branch"}, cwd);
  if (!out) return std::unexpected(out.error());
  return parse_git_status(*out);
}
}  // namespace wh
