/*
 * Tests list_directory_tree and list_directory on real folders, both directly and through their
 * commands. The tree lists maxDepth + 1 levels and sorts each level folders first, then by
 * lowercased name. It leaves out entries named exactly node_modules or target, follows links, and
 * does not descend into a folder that is already on the path being listed. A cancelled listing or
 * an unreadable top folder fails the whole tree, while an unreadable inner folder just gets no
 * children. The flat listing keeps every name and reports the system's error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "files_support.hpp"
#include "workspace/file_tree.hpp"

namespace wh {
namespace {
namespace fs = std::filesystem;
using test::make_entries;
using test::TempDir;

std::vector<std::string> names_of(const std::vector<FileNode>& nodes) {
  std::vector<std::string> names;
  for (const auto& node : nodes) names.push_back(node.name);
  return names;
}

// Throws when no entry has the name, so a missing entry fails the test instead of returning a bad
// reference.
const FileNode& child(const std::vector<FileNode>& nodes, const std::string& name) {
  for (const auto& node : nodes) {
    if (node.name == name) return node;
  }
  throw std::runtime_error("no entry " + name);
}

TEST(FilesTree, DepthBoundsTheLevels) {
  TempDir dir;
  make_entries(dir.path(), {"src/lib/deep.c", "src/main.c", "empty/", "top.txt"});
  const std::string root = dir.path().string();

  auto flat = list_directory_tree(root, 0);
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(names_of(*flat), (std::vector<std::string>{"empty", "src", "top.txt"}));
  // At depth 0 even folders have their children unset, not empty.
  for (const auto& node : *flat) EXPECT_FALSE(node.children.has_value()) << node.name;

  auto two = list_directory_tree(root, 1);
  ASSERT_TRUE(two.has_value());
  const auto& src = child(*two, "src");
  ASSERT_TRUE(src.children.has_value());
  EXPECT_EQ(names_of(*src.children), (std::vector<std::string>{"lib", "main.c"}));
  EXPECT_FALSE(child(*src.children, "lib").children.has_value());  // the deepest level
  // A listed empty folder gets an empty vector, which is different from the unset children of an
  // unlisted one.
  ASSERT_TRUE(child(*two, "empty").children.has_value());
  EXPECT_TRUE(child(*two, "empty").children->empty());
  EXPECT_FALSE(child(*two, "top.txt").children.has_value());

  auto all = list_directory_tree(root, 10);
  ASSERT_TRUE(all.has_value());
  const auto& lib = child(*child(*all, "src").children, "lib");
  ASSERT_TRUE(lib.children.has_value());
  EXPECT_EQ(names_of(*lib.children), (std::vector<std::string>{"deep.c"}));
  // Paths are built by joining names onto the given root, level by level.
  EXPECT_EQ(lib.children->front().path, root + "/src/lib/deep.c");
}

// A listing cut short is never answered as the tree.
TEST(FilesTree, AStoppedListingIsAnError) {
  TempDir dir;
  make_entries(dir.path(), {"src/a.c", "b.txt"});
  std::stop_source stop;
  stop.request_stop();
  // The stop is requested before the call, so the result must be the "cancelled" error and not a
  // partial tree.
  auto listed = list_directory_tree(dir.path().string(), 10, stop.get_token());
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error(), "cancelled");
}

TEST(FilesTree, BuildFoldersAreLeftOutOnEveryLevelButOnlyFromTheTree) {
  TempDir dir;
  make_entries(dir.path(),
               {"node_modules/pkg/index.js", "target", "Target/t.txt", "NODE_MODULES/",
                "src/target/out.o", "src/node_modules", "src/lib/target/", "src/lib/keep.c"});
  const std::string root = dir.path().string();
  auto tree = list_directory_tree(root, 5);
  ASSERT_TRUE(tree.has_value());
  // Exclusion is by exact name and catches the file "target" as well as folders. NODE_MODULES and
  // Target are kept and sort by their keys "node_modules", "src" and "target".
  EXPECT_EQ(names_of(*tree), (std::vector<std::string>{"NODE_MODULES", "src", "Target"}));
  const auto& src = child(*tree, "src");
  EXPECT_EQ(names_of(*src.children), (std::vector<std::string>{"lib"}));
  EXPECT_EQ(names_of(*child(*src.children, "lib").children), (std::vector<std::string>{"keep.c"}));

  auto flat = list_directory(root);
  ASSERT_TRUE(flat.has_value());
  auto names = names_of(*flat);
  // The flat listing keeps all five top-level names, including the ones the tree leaves out.
  std::sort(names.begin(), names.end());  // equal keys keep the system's order, which varies
  EXPECT_EQ(names,
            (std::vector<std::string>{"NODE_MODULES", "Target", "node_modules", "src", "target"}));
  for (const auto& node : *flat) EXPECT_FALSE(node.children.has_value());
}

TEST(FilesTree, FoldersFirstThenLowerCasedNames) {
  TempDir dir;
  make_entries(dir.path(), {"b.txt", "a.txt", "B/", "A/", "alpha", "Zeta/", "ab", "Ab.c"});
  auto listed = list_directory(dir.path().string());
  ASSERT_TRUE(listed.has_value());
  // Folders A, B and Zeta come first. Then come files by key: "a.txt" before "ab" because '.' is
  // below 'b', and "ab" before "ab.c" because a prefix sorts first.
  EXPECT_EQ(names_of(*listed),
            (std::vector<std::string>{"A", "B", "Zeta", "a.txt", "ab", "Ab.c", "alpha", "b.txt"}));
}

TEST(FilesTree, ChildPathsJoinOnTheGivenPath) {
  TempDir dir;
  make_entries(dir.path(), {"proj/src/", "proj/a\\b.txt"});
  const std::string proj = (dir.path() / "proj").string();
  struct Case {
    std::string given;
    std::string expect;
  };
  const Case cases[] = {
      {proj, proj + "/a\\b.txt"},
      {proj + "/", proj + "/a\\b.txt"},
      {proj + "//", proj + "//a\\b.txt"},
  };
  for (const auto& c : cases) {
    auto listed = list_directory_tree(c.given, 0);
    ASSERT_TRUE(listed.has_value()) << c.given;
    EXPECT_EQ(child(*listed, "a\\b.txt").path, c.expect);  // "\" is part of the name
    EXPECT_EQ(child(*listed, "src").path, c.given + (c.given.ends_with('/') ? "" : "/") + "src");
  }
}

TEST(FilesTree, LinksAreFollowedAndBadNamesAreShownLossily) {
  TempDir dir;
  make_entries(dir.path(), {"real/inner.txt", "root/"});
  const auto root = dir.path() / "root";
  fs::create_directory_symlink(dir.path() / "real", root / "to_real");
  fs::create_symlink(dir.path() / "gone", root / "dangling");
  // A folder whose name is not UTF-8 is still descended through its real bytes.
  make_entries(root, {"bad\xff/x.txt"});

  // Files and folders are grouped after links are followed: to_real counts as a folder and the
  // dangling link as a file. That puts it last.
  auto tree = list_directory_tree(root.string(), 2);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(names_of(*tree), (std::vector<std::string>{"bad\xEF\xBF\xBD", "to_real", "dangling"}));
  const auto& bad = child(*tree, "bad\xEF\xBF\xBD");
  // The lossy name also appears in the path, yet its children are still found, because listing
  // uses the real bytes.
  EXPECT_EQ(bad.path, root.string() + "/bad\xEF\xBF\xBD");
  ASSERT_TRUE(bad.children.has_value());
  EXPECT_EQ(bad.children->at(0).path, root.string() + "/bad\xEF\xBF\xBD/x.txt");
  const auto& linked = child(*tree, "to_real");
  EXPECT_TRUE(linked.is_dir);
  EXPECT_EQ(names_of(*linked.children), (std::vector<std::string>{"inner.txt"}));
  EXPECT_FALSE(child(*tree, "dangling").is_dir);
}

TEST(FilesTree, AFolderAlreadyBeingListedIsNotDescendedAgain) {
  TempDir dir;
  fs::create_directory_symlink(dir.path(), dir.path() / "self");
  auto tree = list_directory_tree(dir.path().string(), 3);
  ASSERT_TRUE(tree.has_value());
  EXPECT_TRUE(tree->at(0).is_dir);
  // The link points back to the folder being listed, so it is marked a folder but not descended.
  EXPECT_FALSE(tree->at(0).children.has_value());

  // Two links to "." below, one up to the top, and one to a sibling (no loop: descended).
  make_entries(dir.path(), {"L/sub/file.txt", "other/x.txt"});
  const auto L = dir.path() / "L";
  fs::create_directory_symlink(".", L / "a");
  fs::create_directory_symlink(".", L / "b");
  fs::create_directory_symlink("..", L / "sub" / "up");
  fs::create_directory_symlink(dir.path() / "other", L / "sub" / "sibling");
  tree = list_directory_tree(L.string(), 20);
  ASSERT_TRUE(tree.has_value());
  // "a" and "b" resolve to L itself, which is being listed, so they are not descended.
  EXPECT_FALSE(child(*tree, "a").children.has_value());
  EXPECT_FALSE(child(*tree, "b").children.has_value());
  const auto& sub = *child(*tree, "sub").children;
  EXPECT_EQ(names_of(sub), (std::vector<std::string>{"sibling", "up", "file.txt"}));
  // "up" resolves to L, an ancestor of sub, while "sibling" resolves to a folder off the current
  // path and is descended.
  EXPECT_FALSE(child(sub, "up").children.has_value());
  EXPECT_EQ(names_of(*child(sub, "sibling").children), (std::vector<std::string>{"x.txt"}));

  // The same folder twice side by side is not a loop: both are listed.
  fs::create_directory_symlink(dir.path() / "other", L / "again");
  tree = list_directory_tree(L.string(), 20);
  // "other" is reached through sub/sibling and through again, but neither lies on the other's
  // path, so the check covers only ancestors, not every folder seen.
  EXPECT_EQ(names_of(*child(*tree, "again").children), (std::vector<std::string>{"x.txt"}));
}

TEST(FilesTree, AnUnreadableTopFolderFailsBothListings) {
  TempDir dir;
  test::write_file(dir / "file.txt", "x");
  struct Case {
    std::string path;
    std::string listing_error;
  };
  std::vector<Case> cases = {
      {(dir / "missing").string(), "读取目录失败: No such file or directory (os error 2)"},
      {(dir / "file.txt").string(), "读取目录失败: Not a directory (os error 20)"},
  };
  // chmod 0 only makes the folder unreadable for users other than root.
  if (!test::running_as_root()) {
    fs::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0);
    cases.push_back({(dir / "locked").string(), "读取目录失败: Permission denied (os error 13)"});
  }
  for (const auto& c : cases) {
    // The tree gives one fixed message for every cause, while the flat listing includes the system
    // message and error number.
    EXPECT_EQ(list_directory_tree(c.path, 3).error(), "无法读取目录") << c.path;
    EXPECT_EQ(list_directory(c.path).error(), c.listing_error);
  }
}

TEST(FilesTree, AnUnreadableInnerFolderHasNoChildren) {
  if (test::running_as_root()) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir;
  make_entries(dir.path(), {"locked/secret.txt", "open/file.txt"});
  ::chmod((dir / "locked").c_str(), 0);
  auto tree = list_directory_tree(dir.path().string(), 2);
  ::chmod((dir / "locked").c_str(), 0700);
  ASSERT_TRUE(tree.has_value());
  EXPECT_FALSE(child(*tree, "locked").children.has_value());
  EXPECT_EQ(child(*tree, "open").children->size(), 1u);
}

TEST(FilesTree, CommandsAnswerWithNodeObjects) {
  TempDir dir;
  make_entries(dir.path(), {"sub/inner.txt", "note.md"});
  const std::string root = dir.path().string();
  // The whole answer is compared as text, which fixes the node field order, the folder-first order
  // and null children for files.
  auto tree = test::run_file_command("list_directory_tree", Json{{"path", root}, {"maxDepth", 1u}});
  ASSERT_TRUE(tree.has_value()) << tree.error();
  EXPECT_EQ(dump_json(*tree), R"([{"name":"sub","path":")" + root +
                                  R"(/sub","is_dir":true,"children":[{"name":)"
                                  R"("inner.txt","path":")" +
                                  root +
                                  R"(/sub/inner.txt","is_dir":false,"children":)"
                                  R"(null}]},{"name":"note.md","path":")" +
                                  root + R"(/note.md","is_dir":false,"children":null}])");
  auto flat = test::run_file_command("list_directory", Json{{"path", root}});
  ASSERT_TRUE(flat.has_value());
  EXPECT_TRUE((*flat)[0]["children"].is_null());
  // list_directory_tree needs maxDepth, while list_directory takes only a path.
  EXPECT_FALSE(test::run_file_command("list_directory_tree", Json{{"path", root}}).has_value());
}
// The bridge answers the tree through its text writer: it must say exactly what the JSON of
// the records says, errors included.
TEST(FilesTree, TheTreeWrittenAsTextMatchesItsJson) {
  TempDir dir;
  // The names contain non-ASCII text, quotes and a backslash, so the text writer's escaping has to
  // match dump_json.
  make_entries(dir.path(), {"中文/a \"q\".txt", "sub/deeper/x", "b\\c.md"});
  const std::string root = dir.path().string();
  const auto commands = file_commands();
  const auto entry =
      std::ranges::find(commands, std::string("list_directory_tree"), &CommandEntry::name);
  ASSERT_NE(entry, commands.end());
  ASSERT_TRUE(entry->json_text);
  AppHandle app;
  // The cases cover a deep tree, a missing maxDepth and a missing folder, so both the success and
  // the error paths are compared.
  for (const Json& args : {Json{{"path", root}, {"maxDepth", 5u}}, Json{{"path", root}},
                           Json{{"path", root + "/missing"}, {"maxDepth", 1u}}}) {
    const CommandCall call{"list_directory_tree", args, false, app};
    const auto json = entry->handler(call);
    const auto text = entry->json_text(call);
    ASSERT_EQ(json.has_value(), text.has_value()) << args;
    if (json) {
      EXPECT_EQ(*text, dump_json(*json));
    } else {
      EXPECT_EQ(text.error(), json.error());
    }
  }
}
}  // namespace
}  // namespace wh
