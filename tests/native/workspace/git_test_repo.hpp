#pragma once
// A real git repository in a temporary folder, made with the machine's own git and none of
// its configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/git_records.hpp"
#include "workspace/git_run.hpp"

namespace wh {
// Readable failure messages for the records.
inline void PrintTo(const FileStatus& f, std::ostream* os) {
  *os << "{" << f.path << ", " << f.status << ", " << (f.staged ? "staged" : "unstaged") << "}";
}
inline void PrintTo(const DiffLine& d, std::ostream* os) {
  *os << "{" << d.line << ", " << d.type << "}";
}
inline void PrintTo(const CommitInfo& c, std::ostream* os) {
  *os << "{" << c.hash << ", " << c.short_hash << ", " << c.author << ", " << c.date << ", "
      << c.message << "}";
}
}  // namespace wh

namespace wh::test {
// Keeps the machine's and the user's git configuration, and a translated git, out of tests.
inline void isolate_git() {
  static const bool done = [] {
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    // Only the message language: other categories stay as the user has them.
    ::setenv("LC_MESSAGES", "C", 1);
    if (std::getenv("LC_ALL") != nullptr) ::setenv("LC_ALL", "C", 1);
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_WORK_TREE");
    return true;
  }();
  (void)done;
}

class GitRepo {
 public:
  enum class Kind { WorkTree, Bare };

  explicit GitRepo(Kind kind = Kind::WorkTree) {
    isolate_git();
    if (kind == Kind::Bare) {
      git({"init", "-q", "--bare", "-b", "main", "."});
      return;
    }
    git({"init", "-q", "-b", "main", "."});
    git({"config", "user.name", "Test User"});
    git({"config", "user.email", "test@example.com"});
    git({"config", "commit.gpgsign", "false"});
  }

  std::string path() const { return dir_.path().string(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  void write(const std::string& name, const std::string& content) const {
    write_file(dir_ / name, content);
  }
  std::string read(const std::string& name) const { return read_file(dir_ / name); }

  // Runs git in the repository; a failure fails the test.
  std::string git(const std::vector<std::string>& args) const {
    auto out = run_git(args, path());
    if (!out) {
      ADD_FAILURE() << out.error();
      return {};
    }
    return *out;
  }

  void commit_all(const std::string& message) const {
    git({"add", "-A"});
    git({"commit", "-q", "--allow-empty", "--allow-empty-message", "-m", message});
  }

 private:
  TempDir dir_;
};
}  // namespace wh::test
