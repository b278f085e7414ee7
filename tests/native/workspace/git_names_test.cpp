/*
 * Checks that file names git prints in quoted form come back as the real names. unquote_git_path
 * is given printed forms directly. A GitRepo holding names with blanks, quotes, tabs and Chinese
 * text is then read through git_status and git_diff_file, and names from the status list are
 * handed back unchanged to git_add and git_discard.
 */
#include <gtest/gtest.h>

#include "workspace/git_changes.hpp"
#include "workspace/git_diff.hpp"
#include "workspace/git_path.hpp"
#include "workspace/git_status.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
using test::GitRepo;

TEST(UnquoteGitPath, ReadsGitsQuotedFormAndLeavesOtherTextAlone) {
  // Octal escapes are bytes that are joined back into the UTF-8 name. Text that is not a complete,
  // valid quoted form comes back exactly as printed.
  const std::pair<std::string, std::string> cases[] = {
      {"plain.txt", "plain.txt"},
      {"说明.md", "说明.md"},
      {R"("tab\there.txt")", "tab\there.txt"},
      {R"("say \"hi\".txt")", "say \"hi\".txt"},
      {R"("back\\slash")", "back\\slash"},
      {R"("\350\257\264\346\230\216.md")", "说明.md"},
      {R"("line\nbreak")", "line\nbreak"},
      // not git's quoting: kept as printed
      {R"("")", ""},
      {R"("half)", R"("half)"},
      {R"("bad\q")", R"("bad\q")"},
      {R"("cut\")", R"("cut\")"},
      {R"("a"b")", R"("a"b")"},
  };
  for (const auto& [printed, name] : cases) EXPECT_EQ(unquote_git_path(printed), name) << printed;
}

// Chinese and other unusual names reach the page as the names they are, and the page can hand
// them back to stage, diff and discard.
TEST(GitNames, RealNamesThroughStatusAddDiffAndDiscard) {
  GitRepo repo;
  repo.write("数据 表.txt", "one\n");
  repo.write("say \"hi\".txt", "q\n");
  repo.commit_all("base");
  repo.write("数据 表.txt", "one\ntwo\n");
  repo.write("说明.md", "new\n");
  repo.write("tab\there.txt", "t\n");
  // Removing the file from the index only makes it a staged deletion and an untracked file under
  // the same name.
  repo.git({"rm", "-q", "--cached", "say \"hi\".txt"});

  auto status = git_status(repo.path());
  ASSERT_TRUE(status.has_value()) << status.error();
  // Staged entries come first, then work-tree changes, then untracked files. The quoted name
  // appears twice because it falls in two sections.
  EXPECT_EQ(status->files, (std::vector<FileStatus>{{"say \"hi\".txt", "deleted", true},
                                                    {"数据 表.txt", "modified", false},
                                                    {"say \"hi\".txt", "untracked", false},
                                                    {"tab\there.txt", "untracked", false},
                                                    {"说明.md", "untracked", false}}));

  auto lines = git_diff_file(repo.path(), "数据 表.txt");
  EXPECT_EQ(lines, (std::vector<DiffLine>{{2, "added"}}));

  ASSERT_TRUE(git_add(repo.path(), {"说明.md"}).has_value());
  ASSERT_TRUE(git_discard(repo.path(), {"数据 表.txt"}).has_value());
  EXPECT_EQ(repo.read("数据 表.txt"), "one\n");
  status = git_status(repo.path());
  ASSERT_TRUE(status.has_value());
  // After git_add, 说明.md is a staged addition and comes second, after the staged deletion.
  EXPECT_EQ(status->files[1], (FileStatus{"说明.md", "added", true}));
}
}  // namespace
}  // namespace wh
