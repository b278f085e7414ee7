/*
 * Tests the git wrappers that change a repository against real repositories built by GitRepo. Each
 * wrapper runs git, and a failure returns text made of the git command line and git's own message.
 * The tests show that paths are passed after "--", that discard checks paths out one by one from
 * the index and stops at the first failure, and that commit records only staged changes. Push and
 * pull are run between two clones of one bare remote.
 */
#include <gtest/gtest.h>

#include "workspace/git_changes.hpp"
#include "workspace/git_status.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

// Two committed files, both changed in the work tree.
struct ChangedRepo {
  GitRepo repo;
  ChangedRepo() {
    repo.write("a.txt", "a\n");
    repo.write("b c.txt", "b\n");
    repo.commit_all("base");
    repo.write("a.txt", "a changed\n");
    repo.write("b c.txt", "b changed\n");
  }
  // Lists the paths whose index entry differs from HEAD, one per line.
  std::string staged() const { return repo.git({"diff", "--cached", "--name-only"}); }
};

TEST(GitAddReset, StageAndUnstageInOneRun) {
  ChangedRepo r;
  ASSERT_TRUE(git_add(r.repo.path(), {"a.txt", "b c.txt"}).has_value());
  EXPECT_EQ(r.staged(), "a.txt\nb c.txt\n");
  ASSERT_TRUE(git_reset(r.repo.path(), {"b c.txt"}).has_value());
  EXPECT_EQ(r.staged(), "a.txt\n");

  // An empty list adds nothing and unstages everything.
  ASSERT_TRUE(git_add(r.repo.path(), {}).has_value());
  EXPECT_EQ(r.staged(), "a.txt\n");
  ASSERT_TRUE(git_reset(r.repo.path(), {}).has_value());
  EXPECT_EQ(r.staged(), "");

  // "--" keeps a path that looks like an option a path.
  auto option_like = git_add(r.repo.path(), {"--all"});
  ASSERT_FALSE(option_like.has_value());
  EXPECT_EQ(option_like.error(),
            "git add -- --all 失败: fatal: pathspec '--all' did not match any files");
  EXPECT_EQ(r.staged(), "");
}

TEST(GitDiscard, RestoresChangedAndDeletedFilesAndSkipsUnknownOnes) {
  ChangedRepo r;
  r.repo.write("a.txt", "a staged\n");
  r.repo.git({"add", "a.txt"});
  r.repo.write("a.txt", "a changed again\n");
  std::filesystem::remove(r.repo / "b c.txt");

  ASSERT_TRUE(
      git_discard(r.repo.path(), {"a.txt", "b c.txt", "never-existed.txt", "*.txt"}).has_value());
  EXPECT_EQ(r.repo.read("a.txt"), "a staged\n");  // the index's content, not HEAD's
  EXPECT_EQ(r.repo.read("b c.txt"), "b\n");
  EXPECT_TRUE(git_discard(r.repo.path(), {}).has_value());

  // A file deleted from the index as well is no work-tree change and stays deleted.
  r.repo.git({"rm", "-q", "b c.txt"});
  ASSERT_TRUE(git_discard(r.repo.path(), {"b c.txt"}).has_value());
  EXPECT_FALSE(std::filesystem::exists(r.repo / "b c.txt"));
}

TEST(GitDiscard, StopsAtTheFirstFailure) {
  ChangedRepo r;
  r.repo.write("untracked.txt", "u\n");
  // a.txt is restored before untracked.txt reaches git checkout and fails, so b c.txt is never
  // reached and keeps its change.
  auto result = git_discard(r.repo.path(), {"a.txt", "untracked.txt", "b c.txt"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "git checkout -- untracked.txt 失败: error: pathspec 'untracked.txt' did not match any "
            "file(s) known to git");
  EXPECT_EQ(r.repo.read("a.txt"), "a\n");
  EXPECT_EQ(r.repo.read("b c.txt"), "b changed\n");
}

TEST(GitCommit, RecordsOnlyWhatIsStaged) {
  ChangedRepo r;
  auto nothing = git_commit(r.repo.path(), "nothing staged");
  ASSERT_FALSE(nothing.has_value());
  // With nothing staged the commit fails, and the text after the command prefix is empty here.
  EXPECT_EQ(nothing.error(), "git commit -m nothing staged 失败: ");

  r.repo.git({"add", "a.txt"});
  // The message is the value of -m, so a leading "-n" is not read as an option.
  ASSERT_TRUE(git_commit(r.repo.path(), "-n looks like an option").has_value());
  EXPECT_EQ(r.repo.git({"log", "-1", "--format=%s"}), "-n looks like an option\n");
  EXPECT_EQ(r.repo.git({"show", "--name-only", "--format=", "HEAD"}), "a.txt\n");
  auto status = git_status(r.repo.path());
  // Only a.txt was committed, so b c.txt is still modified and unstaged.
  EXPECT_EQ(status->files, (std::vector<FileStatus>{{"b c.txt", "modified", false}}));
}

TEST(GitPushPull, MoveCommitsThroughARemote) {
  GitRepo remote(GitRepo::Kind::Bare);
  GitRepo mine, theirs;
  mine.write("a.txt", "a\n");
  mine.commit_all("base");
  mine.git({"remote", "add", "origin", remote.path()});
  mine.git({"push", "-q", "-u", "origin", "main"});
  theirs.git({"remote", "add", "origin", remote.path()});
  theirs.git({"fetch", "-q", "origin"});
  // The tracking branch gives theirs an upstream, so git_pull and git_push work without naming a
  // remote.
  theirs.git({"checkout", "-q", "-b", "main", "--track", "origin/main"});
  theirs.git({"checkout", "-q", "main"});

  mine.write("a.txt", "from mine\n");
  mine.commit_all("change");
  ASSERT_TRUE(git_push(mine.path()).has_value());
  ASSERT_TRUE(git_pull(theirs.path()).has_value());
  EXPECT_EQ(theirs.read("a.txt"), "from mine\n");

  // Now behind: the push is rejected with git's own words.
  theirs.write("a.txt", "from theirs\n");
  theirs.commit_all("theirs");
  // Theirs pushes first, so mine is behind the remote and its push must be rejected.
  ASSERT_TRUE(git_push(theirs.path()).has_value());
  mine.write("b.txt", "b\n");
  mine.commit_all("mine");
  auto rejected = git_push(mine.path());
  ASSERT_FALSE(rejected.has_value());
  EXPECT_TRUE(rejected.error().starts_with("git push 失败: To ")) << rejected.error();
  EXPECT_NE(rejected.error().find("[rejected]"), std::string::npos) << rejected.error();
}
}  // namespace
}  // namespace wh
