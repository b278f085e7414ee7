/*
 * Checks `path_exists`, the workspace name derived from a path, and `get_workspace_info`, which
 * combines the two.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files_support.hpp"
#include "workspace/workspace_info.hpp"

namespace wh {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

TEST(FilesInfo, PathExistsFollowsLinks) {
  TempDir dir;
  test::write_file(dir / "file", "");
  fs::create_symlink(dir / "file", dir / "to_file");
  fs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(path_exists((dir / "file").string()));
  EXPECT_TRUE(path_exists(dir.path().string()));
  EXPECT_TRUE(path_exists((dir / "to_file").string()));
  // Links are followed, so a dangling link does not exist.
  EXPECT_FALSE(path_exists((dir / "dangling").string()));
  EXPECT_FALSE(path_exists((dir / "none").string()));
  // A name below a regular file does not exist, and neither does the empty path.
  EXPECT_FALSE(path_exists((dir / "file/below").string()));
  EXPECT_FALSE(path_exists(""));
}

TEST(FilesInfo, WorkspaceNameIsTheFinalComponent) {
  struct Case {
    const char* path;
    const char* name;
  };
  // Trailing slashes are dropped before taking the last component. The root, `.` and `..` give the
  // fallback name. A backslash is an ordinary character, and relative and dotted names are kept as
  // they are.
  const Case cases[] = {
      {"/home/u/proj", "proj"}, {"/home/u/proj/", "proj"}, {"/home/u/proj//", "proj"},
      {"/", "工作区"},          {"//", "工作区"},          {"/home/u/.", "工作区"},
      {"/home/u/..", "工作区"}, {"/home/u/./", "工作区"},  {"/w/a\\b", "a\\b"},
      {"rel", "rel"},           {"/w/.hidden", ".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace_name(c.path), c.name) << c.path;
}

TEST(FilesInfo, WorkspaceInfoNeedsAnExistingPath) {
  TempDir dir;
  fs::create_directory(dir / "proj");
  const auto given = (dir / "proj").string() + "/";
  const auto info = get_workspace_info(given);
  ASSERT_TRUE(info.has_value());
  // The returned path is the given string unchanged, trailing slash included; only the name is
  // derived.
  EXPECT_EQ(info->path, given);
  EXPECT_EQ(info->name, "proj");
  // The root exists, and its name is the fallback name.
  EXPECT_EQ(get_workspace_info("/").value().name, "工作区");
  EXPECT_EQ(get_workspace_info((dir / "missing").string()).error(), "路径不存在");
}
}  // namespace
}  // namespace wh
