// A repository's config can name commands; reading it through the git commands runs none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "workspace/git_branches.hpp"
#include "workspace/git_diff.hpp"
#include "workspace/git_log.hpp"
#include "workspace/git_status.hpp"
#include "workspace/git_test_repo.hpp"

namespace wh {
namespace {
namespace fs = std::filesystem;
using test::GitRepo;

TEST(GitConfig, CommandsNamedByTheRepositoryNeverRun) {
  GitRepo repo;
  test::TempDir markers;
  // Markers go in a folder apart from the repository, so a file there can only come from one of
  // the configured commands and never appears as untracked in git_status.
  const auto marker = [&](const std::string& name) { return (markers / name).string(); };
  repo.write("a.txt", "one\n");
  repo.commit_all("base");
  // HEAD becomes a commit carrying a signature, so a signature check would call gpg.
  const std::string sign =
      "cd '" + repo.path() +
      "' && git cat-file commit HEAD | sed '/^committer /a gpgsig -----BEGIN PGP SIGNATURE-----\\n "
      "x\\n -----END PGP SIGNATURE-----' | git hash-object -t commit -w --stdin | xargs git "
      "update-ref HEAD";
  ASSERT_EQ(std::system(sign.c_str()), 0);
  // core.fsmonitor names a command that would leave its marker and then fail.
  repo.git({"config", "core.fsmonitor", "touch '" + marker("fsmonitor") + "'; false"});
  // log.showSignature makes git log verify signatures, which would start gpg.program on the signed
  // HEAD made above.
  repo.git({"config", "log.showSignature", "true"});
  // gpg is started as a program, not through the shell.
  test::write_file(markers / "gpg.sh", "#!/bin/sh\ntouch '" + marker("gpg") + "'\n");
  fs::permissions(markers / "gpg.sh", fs::perms::owner_all);
  repo.git({"config", "gpg.program", marker("gpg.sh")});
  // diff.external, and the textconv driver that .gitattributes gives every .txt file, would each
  // run for a diff of a.txt; the second write to a.txt gives them something to diff.
  repo.git({"config", "diff.external", "sh -c 'touch \"" + marker("external") + "\"'"});
  repo.git({"config", "diff.evil.textconv", "sh -c 'touch \"" + marker("textconv") + "\"; echo X'"});
  repo.write(".gitattributes", "*.txt diff=evil\n");
  repo.write("a.txt", "one\ntwo\n");

  ASSERT_TRUE(git_status(repo.path()).has_value());
  auto log = git_log(repo.path(), 5);
  ASSERT_TRUE(log.has_value()) << log.error();
  EXPECT_EQ(log->size(), 1u);
  EXPECT_EQ(log->at(0).message, "base");
  ASSERT_TRUE(git_branches(repo.path()).has_value());
  EXPECT_EQ(git_diff_file(repo.path(), "a.txt").size(), 1u);
  auto diff = git_diff_text(repo.path(), "a.txt");
  ASSERT_TRUE(diff.has_value()) << diff.error();
  // A textconv run would have turned the text into X, so finding +two shows the raw contents were
  // diffed.
  EXPECT_NE(diff->find("+two"), std::string::npos) << *diff;
  EXPECT_EQ(git_show_head(repo.path(), "a.txt").value(), "one\n");

  // No marker may exist after all the reads above.
  for (const auto* name : {"fsmonitor", "gpg", "external", "textconv"})
    EXPECT_FALSE(fs::exists(marker(name))) << name << " ran";
}
}  // namespace
}  // namespace wh
