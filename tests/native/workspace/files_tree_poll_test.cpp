/*
 * Tests the poll_directory_tree command, called by name the way the bridge calls it. A poll
 * without "since" answers the paths of the tree listing at the same depth, flattened depth-first,
 * together with a fingerprint of those paths. A poll that passes back the last fingerprint gets
 * null paths. If the tree has changed since then, it also gets "added" and "removed" lists. Once a
 * newer fingerprint has been answered, the older one is no longer recognized and the full path
 * list comes back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "files_support.hpp"
#include "workspace/file_tree.hpp"
#include "workspace/tree_poll.hpp"

namespace wh {
namespace {
using test::make_entries;
using test::TempDir;

// "since" is added only when given. On a command error, the failure is recorded and an empty Json
// is returned, so the test continues with failing expectations.
Json poll(const std::string& root, std::uint64_t depth, const std::optional<std::string>& since) {
  Json args{{"path", root}, {"maxDepth", depth}};
  if (since) args["since"] = *since;
  auto answer = test::run_file_command("poll_directory_tree", args);
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return answer ? *answer : Json();
}

// The poll sees exactly what the tree listing of the same depth holds, in the watch's order.
TEST(FilesTreePoll, PathsAreTheListingsDepthFirst) {
  TempDir dir;
  make_entries(dir.path(), {"b/x.txt", "b/deep/er/gone.txt", "a.txt", "node_modules/m.js"});
  const std::string root = dir.path().string();
  const auto answer = poll(root, 2, std::nullopt);
  // Depth 2 covers three levels, so b/deep/er is listed but gone.txt inside it is not. Folders
  // come before files at each level, giving b and its subtree before a.txt. node_modules is left
  // out.
  EXPECT_EQ(answer["paths"], (Json{root + "/b", root + "/b/deep", root + "/b/deep/er",
                                   root + "/b/x.txt", root + "/a.txt"}));
  EXPECT_EQ(answer["fingerprint"], paths_fingerprint(tree_paths(*list_directory_tree(root, 2))));
}

TEST(FilesTreePoll, AnUnchangedTreeAnswersWithoutItsPaths) {
  TempDir dir;
  make_entries(dir.path(), {"src/a.ts", "README.md", "src/deep/deeper/below.ts"});
  const std::string root = dir.path().string();
  // Depth 1 sees src, src/a.ts, src/deep and README.md; nothing below src/deep is seen.
  const std::string first = poll(root, 1, std::nullopt)["fingerprint"];

  const auto same = poll(root, 1, first);
  EXPECT_EQ(same["fingerprint"], first);
  EXPECT_TRUE(same["paths"].is_null());
  // Below the depth nothing is seen; content changes are not either.
  make_entries(dir.path(), {"src/deep/deeper/new.ts"});
  test::write_file(dir.path() / "README.md", "changed");
  EXPECT_TRUE(poll(root, 1, first)["paths"].is_null());

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a file added", [&] { make_entries(dir.path(), {"src/b.ts"}); }},
      {"a file renamed",
       [&] { std::filesystem::rename(dir.path() / "src/b.ts", dir.path() / "src/c.ts"); }},
      {"a folder removed", [&] { std::filesystem::remove_all(dir.path() / "src/deep"); }},
  };
  // since moves forward after each change, so each poll is compared with the one just before it,
  // which is also the only fingerprint still recognized.
  std::string since = first;
  for (const auto& change : changes) {
    change.make();
    const auto changed = poll(root, 1, since);
    EXPECT_NE(changed["fingerprint"], since) << change.what;
    EXPECT_TRUE(changed["added"].is_array()) << change.what;  // what changed since its last poll
    since = changed["fingerprint"];
  }
}

// Given the digest of its last poll, the shell answers only what was added and removed since;
// a digest it does not know gets every path.
TEST(FilesTreePoll, AChangeSinceTheLastPollComesAsWhatChanged) {
  TempDir dir;
  make_entries(dir.path(), {"src/a.ts", "old.txt"});
  const std::string root = dir.path().string();
  const std::string first = poll(root, 2, std::nullopt)["fingerprint"];
  make_entries(dir.path(), {"lib/b.ts"});
  std::filesystem::remove(dir.path() / "old.txt");

  const auto changed = poll(root, 2, first);
  EXPECT_TRUE(changed["paths"].is_null());
  // The new folder and its file are both reported, in listing order.
  EXPECT_EQ(changed["added"], (Json{root + "/lib", root + "/lib/b.ts"}));
  EXPECT_EQ(changed["removed"], (Json{root + "/old.txt"}));

  const auto unknown = poll(root, 2, first);  // the shell has moved on from it
  EXPECT_FALSE(unknown.contains("added"));
  // There are four paths at depth 2: lib, lib/b.ts, src and src/a.ts.
  EXPECT_EQ(unknown["paths"].size(), 4u);
  // The fingerprint answered last is still recognized, and nothing has changed since, so no paths
  // are sent.
  EXPECT_TRUE(poll(root, 2, changed["fingerprint"].get<std::string>())["paths"].is_null());
}

TEST(FilesTreePoll, AnUnreadableFolderFailsLikeItsListing) {
  TempDir dir;
  const auto missing = test::run_file_command(
      "poll_directory_tree", Json{{"path", (dir.path() / "none").string()}, {"maxDepth", 3u}});
  // A missing root gives the same message as list_directory_tree.
  EXPECT_EQ(missing.error(), "无法读取目录");
  // A call with no maxDepth and a numeric "since" is refused instead of answered.
  EXPECT_FALSE(test::run_file_command("poll_directory_tree",
                                      Json{{"path", dir.path().string()}, {"since", 1}})
                   .has_value());
}
}  // namespace
}  // namespace wh
