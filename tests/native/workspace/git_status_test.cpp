/*
 * Tests how porcelain v2 status output becomes a branch name, ahead and behind counts, and a list
 * of FileStatus entries. The helpers ordinary, moved and unmerged build the three entry line forms
 * with fixed modes and hashes, so cases differ only in their XY code and names. Later tests run
 * git_status on GitRepo repositories that are clean, detached, in the middle of a merge, tracking
 * an upstream, or holding every kind of change. The expected list puts staged entries first, then
 * work-tree ones, then untracked files, each in the order git printed them.
 */
#include <gtest/gtest.h>

#include "workspace/git_status.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

// Forty characters, the length of a full object name in these lines.
const std::string kHash = "0123456789012345678901234567890123456789";

// Type 1 line: XY, submodule state, three modes, two hashes, then the path, which may contain
// blanks.
std::string ordinary(const std::string& xy, const std::string& path) {
  return "1 " + xy + " N... 100644 100644 100644 " + kHash + " " + kHash + " " + path + "\n";
}

// Type 2 line: a score such as R100 comes before the path, and the original path follows a tab.
std::string moved(const std::string& xy, const std::string& score, const std::string& path,
                  const std::string& orig) {
  return "2 " + xy + " N... 100644 100644 100644 " + kHash + " " + kHash + " " + score + " " +
         path + "\t" + orig + "\n";
}

// Type u line: four modes and three hashes come before the path.
std::string unmerged(const std::string& xy, const std::string& path) {
  return "u " + xy + " N... 100644 100644 100644 100644 " + kHash + " " + kHash + " " + kHash +
         " " + path + "\n";
}

TEST(ParseGitStatus, EntryKinds) {
  struct Case {
    std::string output;
    std::vector<FileStatus> files;
  };
  // X is the index column and Y the work-tree column. A letter in X gives one staged entry of that
  // kind. Only when X is '.' does Y give an unstaged entry, and a work-tree A still reads as
  // modified. A one-letter XY reads as staged M, and a line without a path gives nothing. A rename
  // yields the new path as added and the old one as deleted, while a copy yields only the new
  // path.
  const Case cases[] = {
      {ordinary("MM", "a.txt"), {{"a.txt", "modified", true}}},
      {ordinary("AM", "a.txt"), {{"a.txt", "added", true}}},
      {ordinary("D.", "a.txt"), {{"a.txt", "deleted", true}}},
      {ordinary(".D", "a.txt"), {{"a.txt", "deleted", false}}},
      {ordinary(".M", "a.txt"), {{"a.txt", "modified", false}}},
      {ordinary(".A", "a.txt"), {{"a.txt", "modified", false}}},
      {ordinary("M", "a.txt"), {{"a.txt", "modified", true}}},
      {"1 .M N... 100644 100644 100644 " + kHash + " " + kHash + "\n", {}},
      // Every blank of a name survives, leading and trailing ones included.
      {ordinary(".M", " two  blanks ") + "? un  tracked \n",
       {{" two  blanks ", "modified", false}, {"un  tracked ", "untracked", false}}},
      // git's quoted form of an unusual name reaches the page as the real name
      {"? \"quoted\\tname\"\n", {{"quoted\tname", "untracked", false}}},
      {moved("R.", "R100", "new name.txt", "old name.txt"),
       {{"new name.txt", "added", true}, {"old name.txt", "deleted", true}}},
      {moved("RM", "R87", "new.txt", "old.txt"),
       {{"new.txt", "added", true}, {"old.txt", "deleted", true}}},
      {moved("C.", "C75", "copy.txt", "orig.txt"), {{"copy.txt", "added", true}}},
      {moved(".R", "R100", "new.txt", "old.txt"),
       {{"new.txt", "added", false}, {"old.txt", "deleted", false}}},
      // a merge's conflicts have their own status
      {unmerged("UU", "both.txt") + unmerged("AA", "a b.txt") + unmerged("DU", "gone.txt"),
       {{"both.txt", "conflicted", false},
        {"a b.txt", "conflicted", false},
        {"gone.txt", "conflicted", false}}},
      {"! ignored.txt\n# branch.oid (initial)\n#\n?\n", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_git_status(c.output).files, c.files) << c.output;
  }
}

TEST(ParseGitStatus, BranchHeaders) {
  struct Case {
    const char* output;
    const char* branch;
    std::uint32_t ahead, behind;
  };
  // Both a detached head and a missing header give HEAD, and \r line ends are accepted. An ab line
  // missing its behind part counts nothing. Otherwise a number that does not parse, or is above
  // 2147483647, counts as 0 while the other number is kept.
  const Case cases[] = {
      {"# branch.oid abc\n# branch.head main\n", "main", 0, 0},
      {"# branch.head (detached)\n", "HEAD", 0, 0},
      {"", "HEAD", 0, 0},
      {"# branch.head dev\r\n# branch.upstream origin/dev\r\n# branch.ab +3 -1\r\n", "dev", 3, 1},
      {"# branch.ab +3\n", "HEAD", 0, 0},
      {"# branch.ab +x -12", "HEAD", 0, 12},
      {"# branch.ab +2147483648 -2147483647\n", "HEAD", 0, 2147483647},
  };
  for (const auto& c : cases) {
    const auto status = parse_git_status(c.output);
    EXPECT_EQ(status.branch, c.branch) << c.output;
    EXPECT_EQ(status.ahead, c.ahead) << c.output;
    EXPECT_EQ(status.behind, c.behind) << c.output;
  }
}

TEST(ParseGitStatus, StagedThenWorkTreeThenUntrackedEachFileOnce) {
  // Sections are mixed in the input; MD yields only the staged entry, because X is not '.'.
  const auto status =
      parse_git_status("? new.txt\n" + ordinary(".M", "b.txt") + ordinary("M.", "c.txt") +
                       "? other.txt\n" + ordinary("MD", "a.txt") + ordinary(".D", "d.txt"));
  // c.txt comes before a.txt because staged entries keep input order rather than being sorted.
  const std::vector<FileStatus> expected = {
      {"c.txt", "modified", true},     {"a.txt", "modified", true},
      {"b.txt", "modified", false},    {"d.txt", "deleted", false},
      {"new.txt", "untracked", false}, {"other.txt", "untracked", false},
  };
  EXPECT_EQ(status.files, expected);
}

TEST(GitStatus, OutsideARepositoryFailsWithGitsComplaint) {
  test::isolate_git();
  test::TempDir dir;
  auto status = git_status(dir.path().string());
  ASSERT_FALSE(status.has_value());
  // The command text names the exact arguments git_status runs: porcelain v2 with branch headers.
  EXPECT_EQ(status.error(),
            "git status --porcelain=v2 --branch 失败: fatal: not a git repository (or any of the "
            "parent directories): .git");
}

TEST(GitStatus, CleanDetachedAndWithoutCommits) {
  GitRepo repo;
  auto empty = git_status(repo.path());
  ASSERT_TRUE(empty.has_value()) << empty.error();
  // A repository without commits still reports its branch name.
  EXPECT_EQ(empty->branch, "main");

  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  auto clean = git_status(repo.path());
  ASSERT_TRUE(clean.has_value());
  EXPECT_EQ(clean->branch, "main");
  EXPECT_EQ(clean->ahead, 0u);
  EXPECT_EQ(clean->behind, 0u);
  EXPECT_TRUE(clean->files.empty());

  repo.git({"checkout", "-q", "--detach"});
  // A detached HEAD is reported as HEAD, matching the parser's handling of "(detached)".
  EXPECT_EQ(git_status(repo.path())->branch, "HEAD");
}

TEST(GitStatus, AMergeInProgressShowsItsConflictsApartFromWhatItStaged) {
  GitRepo repo;
  repo.write("same.txt", "base\n");
  repo.commit_all("base");
  repo.git({"checkout", "-q", "-b", "other"});
  repo.write("same.txt", "theirs\n");
  repo.write("clean.txt", "from other\n");
  repo.commit_all("other");
  repo.git({"checkout", "-q", "main"});
  repo.write("same.txt", "ours\n");
  repo.commit_all("ours");
  // The merge stops on the conflict in same.txt, so run_git reports failure, and clean.txt from
  // the other branch is left staged.
  EXPECT_FALSE(run_git({"merge", "-q", "other"}, repo.path()).has_value());

  auto status = git_status(repo.path());
  ASSERT_TRUE(status.has_value()) << status.error();
  const std::vector<FileStatus> expected = {{"clean.txt", "added", true},
                                            {"same.txt", "conflicted", false}};
  // The conflict is a separate, unstaged entry after the staged addition.
  EXPECT_EQ(status->files, expected);
}

TEST(GitStatus, CountsAgainstTheUpstream) {
  // A bare repository serves as origin for the two repositories that push to it.
  GitRepo remote(GitRepo::Kind::Bare);
  GitRepo mine, theirs;
  for (const auto* repo : {&mine, &theirs}) {
    repo->git({"remote", "add", "origin", remote.path()});
  }
  mine.write("a.txt", "a\n");
  mine.commit_all("base");
  mine.git({"push", "-q", "-u", "origin", "main"});
  theirs.git({"pull", "-q", "origin", "main"});
  theirs.git({"branch", "-q", "--set-upstream-to=origin/main"});

  theirs.write("b.txt", "b\n");
  theirs.commit_all("theirs");
  theirs.git({"push", "-q"});
  for (const auto* name : {"c.txt", "d.txt", "e.txt"}) {
    mine.write(name, name);
    mine.commit_all(name);
  }
  // After the fetch, mine has three commits that origin/main lacks and lacks the one pushed from
  // theirs, so ahead is 3 and behind is 1.
  mine.git({"fetch", "-q"});

  auto status = git_status(mine.path());
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(status->branch, "main");
  EXPECT_EQ(status->ahead, 3u);
  EXPECT_EQ(status->behind, 1u);
}

TEST(GitStatus, ListsEveryKindOfChangeInARealRepository) {
  GitRepo repo;
  for (const auto* name :
       {"both.txt", "gone.txt", "old name.txt", "staged.txt", "work  tree.txt"}) {
    repo.write(name, std::string(name) + " with enough text to be found again after a rename\n");
  }
  repo.commit_all("base");
  repo.write("both.txt", "index\n");
  repo.git({"add", "both.txt"});
  repo.write("both.txt", "work tree\n");
  repo.write("staged.txt", "changed\n");
  repo.write("added.txt", "new\n");
  repo.git({"add", "staged.txt", "added.txt"});
  repo.git({"mv", "old name.txt", "new  name.txt"});
  repo.write("work  tree.txt", "changed\n");
  std::filesystem::remove(repo / "gone.txt");
  repo.write("un  tracked.txt", "?\n");

  auto status = git_status(repo.path());
  ASSERT_TRUE(status.has_value()) << status.error();
  // both.txt, changed in both the index and the work tree, appears once as staged. The deleted
  // gone.txt is unstaged, and doubled blanks in names survive.
  const std::vector<FileStatus> expected = {
      {"added.txt", "added", true},          {"both.txt", "modified", true},
      {"new  name.txt", "added", true},      {"old name.txt", "deleted", true},
      {"staged.txt", "modified", true},      {"gone.txt", "deleted", false},
      {"work  tree.txt", "modified", false}, {"un  tracked.txt", "untracked", false},
  };
  EXPECT_EQ(status->files, expected);
}
}  // namespace
}  // namespace wh
