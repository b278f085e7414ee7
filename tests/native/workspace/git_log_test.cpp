/*
 * Tests the commit log, the branch list and the checkout helpers. parse_git_log and
 * parse_git_branches are given literal text. git_log, git_branches and git_checkout run against
 * GitRepo repositories, and the tests compare their results with git rev-parse and git log output.
 * Checkout must refuse any name git could read as an option or a path, and must leave uncommitted
 * work as it was.
 */
#include <gtest/gtest.h>

#include "workspace/git_branches.hpp"
#include "workspace/git_log.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

// Builds NUL-separated log output by putting a NUL after each field and then dropping the last
// one, so the text ends on a field. At least one field is needed, because pop_back on an empty
// string is undefined.
std::string joined_by_nul(std::initializer_list<std::string_view> fields) {
  std::string text;
  for (auto field : fields) {
    text += field;
    text += '\0';
  }
  text.pop_back();
  return text;
}

TEST(ParseGitLog, FiveFieldsACommitSeparatedByNul) {
  const auto commits =
      parse_git_log(joined_by_nul({"h1", "h", " Ann ", "2025-01-01 12:00:00 +0800", "first\r",  //
                                   "h2", "h", "Bob", "2025-01-02 12:00:00 +0800", "",           //
                                   "short", "block"}));
  const std::vector<CommitInfo> expected = {
      {"h1", "h", "Ann", "2025-01-01 12:00:00 +0800", "first"},
      {"h2", "h", "Bob", "2025-01-02 12:00:00 +0800", ""},
  };
  EXPECT_EQ(commits, expected);
  EXPECT_TRUE(parse_git_log("").empty());
}

TEST(GitLog, NewestFirstWithEveryFieldInPlace) {
  GitRepo repo;
  // No text of a subject ends it early.
  const char* subjects[] = {"fix ---END--- later", "", "third: with  blanks %x00 \\0"};
  // Commit i writes content i so that each commit has a change. The newest commit, HEAD~0, carries
  // subjects[2].
  for (int i = 0; i < 3; ++i) {
    repo.write("f.txt", std::to_string(i));
    repo.commit_all(subjects[i]);
  }
  auto commits = git_log(repo.path(), 15);
  ASSERT_TRUE(commits.has_value()) << commits.error();
  ASSERT_EQ(commits->size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& commit = (*commits)[static_cast<std::size_t>(i)];
    const auto rev = "HEAD~" + std::to_string(i);
    EXPECT_EQ(commit.hash + "\n", repo.git({"rev-parse", rev}));
    EXPECT_EQ(commit.short_hash + "\n", repo.git({"rev-parse", "--short", rev}));
    EXPECT_EQ(commit.author, "Test User");
    EXPECT_EQ(commit.date + "\n", repo.git({"log", "-1", "--format=%ai", rev}));
    // commits[0] is HEAD, so subjects are read in reverse.
    EXPECT_EQ(commit.message, subjects[2 - i]);
  }
  // The count argument caps how many commits come back; 0 gives none.
  EXPECT_EQ(git_log(repo.path(), 2)->size(), 2u);
  EXPECT_TRUE(git_log(repo.path(), 0)->empty());
}

TEST(GitLog, WithoutCommitsFailsWithGitsError) {
  GitRepo repo;
  auto commits = git_log(repo.path(), 15);
  ASSERT_FALSE(commits.has_value());
  // The error starts with the git command line as it was run, including --max-count taken from the
  // argument.
  EXPECT_TRUE(commits.error().starts_with("git log --max-count=15 --pretty=format:"));
  EXPECT_NE(commits.error().find(
                " 失败: fatal: your current branch 'main' does not have any commits yet"),
            std::string::npos)
      << commits.error();
}

TEST(GitBranches, ListsNamesWithoutTheCurrentMark) {
  // Blank lines drop out and the "* " mark or two-blank indent is stripped, but a "+ " prefix
  // stays as part of the name.
  EXPECT_EQ(parse_git_branches("* main\n  dev\n\n"), (std::vector<std::string>{"main", "dev"}));
  EXPECT_EQ(parse_git_branches("* (HEAD detached at 1a2b3c4)\n+ wt\n"),
            (std::vector<std::string>{"(HEAD detached at 1a2b3c4)", "+ wt"}));

  GitRepo repo;
  repo.write("a.txt", "a");
  repo.commit_all("base");
  repo.git({"branch", "dev"});
  // Branches come back in git's order, dev before main.
  EXPECT_EQ(*git_branches(repo.path()), (std::vector<std::string>{"dev", "main"}));
}

TEST(GitCheckout, SwitchesAndRefusesOptionLikeNames) {
  GitRepo repo;
  repo.write("a.txt", "a");
  repo.commit_all("base");
  repo.git({"branch", "dev"});

  ASSERT_TRUE(git_checkout(repo.path(), "dev").has_value());
  EXPECT_EQ(repo.git({"branch", "--show-current"}), "dev\n");

  // git would take these for options and detach HEAD or make a branch.
  for (const auto* name : {"--detach", "-borphan"}) {
    auto refused = git_checkout(repo.path(), name);
    ASSERT_FALSE(refused.has_value());
    // A name starting with "-" gets the project's own message, without the " --" that follows a
    // name passed to git; HEAD stays on dev.
    EXPECT_EQ(refused.error(),
              "git checkout " + std::string(name) + " 失败: 分支名不能以 \"-\" 开头");
  }
  EXPECT_EQ(repo.git({"branch", "--show-current"}), "dev\n");
  EXPECT_EQ(*git_branches(repo.path()), (std::vector<std::string>{"dev", "main"}));

  auto missing = git_checkout(repo.path(), "nope");
  ASSERT_FALSE(missing.has_value());
  // An unknown name reaches git followed by "--", so git reports an invalid reference instead of
  // trying the name as a path.
  EXPECT_EQ(missing.error(), "git checkout nope -- 失败: fatal: invalid reference: nope");
}

TEST(GitCheckout, TheBranchIsNeverTakenForFilesToRestore) {
  GitRepo repo;
  repo.write("a.txt", "a");
  repo.write("dir/b.txt", "b");
  repo.commit_all("base");
  repo.write("a.txt", "uncommitted work");
  repo.write("dir/b.txt", "more work");
  // Each of these would restore files if git took it as a pathspec. Because "--" follows the name,
  // each one fails as a branch name and the edits checked below survive.
  for (const auto* name : {".", "a.txt", "dir", ":/", "*"}) {
    auto refused = git_checkout(repo.path(), name);
    ASSERT_FALSE(refused.has_value()) << name;
    EXPECT_TRUE(refused.error().starts_with("git checkout " + std::string(name) + " -- 失败: "))
        << refused.error();
  }
  // A six-byte name (main, a NUL, a dot) is refused with its own message, which does not repeat
  // the name.
  EXPECT_EQ(git_checkout(repo.path(), std::string("main\0.", 6)).error(),
            "git checkout 失败: 分支名不能包含 NUL 字符");
  EXPECT_EQ(repo.read("a.txt"), "uncommitted work");
  EXPECT_EQ(repo.read("dir/b.txt"), "more work");
}
}  // namespace
}  // namespace wh
