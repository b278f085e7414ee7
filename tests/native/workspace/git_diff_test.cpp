/*
 * Checks how unified diff text becomes numbered changed lines, and which comparison the git-backed
 * helpers choose. parse_diff_lines is given hand-built diffs, while git_diff_file, git_diff_text
 * and git_show_head run against temporary repositories made by GitRepo. Helpers that can fail are
 * expected to report the git command, then 失败, then git's own message.
 */
#include <gtest/gtest.h>

#include "workspace/git_diff.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;
using Lines = std::vector<DiffLine>;

// Header lines of one file's diff, which the parser must pass over before the first @@ line.
const std::string kHeader =
    "diff --git a/f.txt b/f.txt\nindex 1111111..2222222 100644\n--- a/f.txt\n+++ b/f.txt\n";

TEST(ParseDiffLines, NumbersLinesInTheNewFile) {
  struct Case {
    std::string diff;
    Lines lines;
  };
  const Case cases[] = {
      {kHeader + "@@ -10,2 +10,3 @@ fn context\n ctx\n-old\n+new1\n+new2\n",
       {{11, "deleted"}, {11, "added"}, {12, "added"}}},
      // Changed text that itself begins with "--" or "++" is a changed line, not a header.
      {kHeader + "@@ -1,3 +1,3 @@\n a\n--- rule\n+++ rule\n b\n", {{2, "deleted"}, {2, "added"}}},
      {kHeader + "@@ -1,2 +1,2 @@\n--\n++\n x\n", {{1, "deleted"}, {1, "added"}}},
      // A second file's headers after a finished hunk are still headers.
      {kHeader + "@@ -1 +1 @@\n-a\n+b\n" + kHeader + "@@ -5,0 +6,1 @@\n+c\n",
       {{1, "deleted"}, {1, "added"}, {6, "added"}}},
      // git's remark on a missing final line break is not a line.
      {kHeader + "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end "
                 "of file\n",
       {{2, "deleted"}, {2, "added"}}},
      {kHeader + "@@ -0,0 +1,2 @@\n+x\n+y\n", {{1, "added"}, {2, "added"}}},
      {kHeader + "@@ -1,2 +0,0 @@\n-x\n-y\n", {{0, "deleted"}, {0, "deleted"}}},
      {"\r\n \n", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_diff_lines(c.diff), c.lines) << c.diff;
}

// The committed f.txt has a line beginning with "--", so deleting it later produces a changed line
// that looks like a header.
struct CommittedFile {
  GitRepo repo;
  CommittedFile() {
    repo.write("f.txt", "one\ntwo\n-- three\nfour\n");
    repo.commit_all("base");
  }
};

TEST(GitDiffFile, ChangedLinesOfARealFile) {
  CommittedFile r;
  r.repo.write("f.txt", "one\n++ two\nfour\nfive\n");
  const Lines expected = {{2, "deleted"}, {2, "deleted"}, {2, "added"}, {4, "added"}};
  EXPECT_EQ(git_diff_file(r.repo.path(), "f.txt"), expected);
}

// An unchanged file, an untracked file and a folder outside any repository each give an empty list
// instead of an error. A repository without commits diffs the work tree against the index.
TEST(GitDiffFile, FallsBackAndNeverFails) {
  CommittedFile r;
  EXPECT_EQ(git_diff_file(r.repo.path(), "f.txt"), Lines{});
  r.repo.write("untracked.txt", "u\n");
  EXPECT_EQ(git_diff_file(r.repo.path(), "untracked.txt"), Lines{});

  GitRepo fresh;  // no commits: the work tree against the index
  fresh.write("g.txt", "a\nb\n");
  fresh.git({"add", "g.txt"});
  fresh.write("g.txt", "a\nB\n");
  EXPECT_EQ(git_diff_file(fresh.path(), "g.txt"), (Lines{{2, "deleted"}, {2, "added"}}));

  test::TempDir outside;
  EXPECT_EQ(git_diff_file(outside.path().string(), "f.txt"), Lines{});
}

// Empty text means nothing differs from HEAD. When the work tree matches HEAD but the index does
// not, the staged diff comes back. Without commits, the result is plain git diff of the work tree
// against the index.
TEST(GitDiffText, AgainstHeadThenWorkTreeThenStaged) {
  CommittedFile r;
  EXPECT_EQ(git_diff_text(r.repo.path(), "f.txt").value(), "");

  r.repo.write("f.txt", "changed\n");
  const auto against_head = git_diff_text(r.repo.path(), "f.txt").value();
  EXPECT_TRUE(against_head.starts_with("diff --git a/f.txt b/f.txt\n")) << against_head;
  EXPECT_NE(against_head.find("\n+changed\n"), std::string::npos);

  // Staged, then the work tree put back as in HEAD: nothing against HEAD, so the staged diff.
  r.repo.git({"add", "f.txt"});
  r.repo.write("f.txt", "one\ntwo\n-- three\nfour\n");
  const auto staged = git_diff_text(r.repo.path(), "f.txt").value();
  EXPECT_EQ(staged, r.repo.git({"diff", "--cached", "--", "f.txt"}));
  EXPECT_NE(staged.find("\n+changed\n"), std::string::npos);

  GitRepo fresh;
  fresh.write("g.txt", "a\n");
  fresh.git({"add", "g.txt"});
  fresh.write("g.txt", "b\n");
  EXPECT_EQ(git_diff_text(fresh.path(), "g.txt").value(), fresh.git({"diff", "--", "g.txt"}));

  test::TempDir outside;
  auto failed = git_diff_text(outside.path().string(), "f.txt");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("git diff -- f.txt 失败: ")) << failed.error();
}

TEST(GitShowHead, CommittedContentOrGitsError) {
  CommittedFile r;
  r.repo.write("f.txt", "changed\n");
  EXPECT_EQ(git_show_head(r.repo.path(), "f.txt").value(), "one\ntwo\n-- three\nfour\n");

  r.repo.write("later.txt", "x\n");
  r.repo.git({"add", "later.txt"});
  auto missing = git_show_head(r.repo.path(), "later.txt");
  ASSERT_FALSE(missing.has_value());
  // The error carries git's fatal message after the command text, without a trailing line break.
  EXPECT_EQ(missing.error(),
            "git show HEAD:later.txt 失败: fatal: path 'later.txt' exists on disk, but not in "
            "'HEAD'");
}
}  // namespace
}  // namespace wh
