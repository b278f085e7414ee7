/*
 * Checks `copy_item` and `copy_dir_recursive`. A missing source is refused. A file replaces its
 * destination and keeps its mode. A folder merges into an existing one, following links. The first
 * failure ends the copy. A copy into the source folder itself, or through links back into it, is
 * refused without creating anything.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files_support.hpp"
#include "workspace/file_copy.hpp"

namespace wh {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// By default `recursive_directory_iterator` does not descend through directory links, so a link
// counts once and a link loop cannot make the count run on.
std::size_t entries_below(const fs::path& root) {
  std::size_t count = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    ++count;
  }
  return count;
}

TEST(FilesCopy, AMissingSourceIsRefused) {
  TempDir dir;
  // The source is checked through links, so a link to a missing target counts as a missing source.
  fs::create_symlink(dir / "gone", dir / "dangling");
  for (const char* name : {"none", "dangling"}) {
    EXPECT_EQ(copy_item((dir / name).string(), (dir / "dest").string()).error(), "源路径不存在");
  }
  EXPECT_FALSE(fs::exists(dir / "dest"));
}

TEST(FilesCopy, AFileReplacesTheDestinationWithItsMode) {
  TempDir dir;
  write_file(dir / "run.sh", "#!/bin/sh\n");
  fs::permissions(dir / "run.sh", fs::perms::owner_all);
  write_file(dir / "old.sh", "an older and longer script\n");
  ASSERT_TRUE(copy_item((dir / "run.sh").string(), (dir / "old.sh").string()).has_value());
  EXPECT_EQ(read_file(dir / "old.sh"), "#!/bin/sh\n");
  // Masking with `perms::all` compares only the permission bits.
  EXPECT_EQ(fs::status(dir / "old.sh").permissions() & fs::perms::all, fs::perms::owner_all);
  // A destination whose parent folder is missing is not created: the copy fails with the system's
  // text.
  EXPECT_EQ(copy_item((dir / "run.sh").string(), (dir / "no/such/x").string()).error(),
            "复制文件失败: No such file or directory (os error 2)");
}

TEST(FilesCopy, AFolderMergesIntoAnExistingOne) {
  TempDir dir;
  write_file(dir / "src/same.txt", "new");
  write_file(dir / "src/deep/er/x.txt", "x");
  write_file(dir / "outside/linked.txt", "linked");
  fs::create_directory_symlink(dir / "outside", dir / "src/link");
  write_file(dir / "dest/same.txt", "old");
  write_file(dir / "dest/mine.txt", "mine");
  ASSERT_TRUE(copy_item((dir / "src").string(), (dir / "dest").string()).has_value());
  // Files already in the destination are overwritten (`same.txt`), and files only there stay
  // (`mine.txt`).
  EXPECT_EQ(read_file(dir / "dest/same.txt"), "new");
  EXPECT_EQ(read_file(dir / "dest/mine.txt"), "mine");
  EXPECT_EQ(read_file(dir / "dest/deep/er/x.txt"), "x");
  // Links are followed: the linked folder arrives as a real one.
  EXPECT_FALSE(fs::is_symlink(dir / "dest/link"));
  EXPECT_EQ(read_file(dir / "dest/link/linked.txt"), "linked");
}

TEST(FilesCopy, TheFirstFailureEndsTheCopy) {
  TempDir dir;
  write_file(dir / "src/a.txt", "a");
  fs::create_symlink(dir / "gone", dir / "src/dangling");
  // The dangling link inside the folder stops the copy with the file-copy failure text.
  EXPECT_EQ(copy_dir_recursive((dir / "src").string(), (dir / "dest").string()).error(),
            "复制文件失败: No such file or directory (os error 2)");
  write_file(dir / "blocker", "");
  // `blocker` is a file, so the destination folder below it cannot be made. `rfind(prefix, 0) ==
  // 0` checks only that the error starts with the folder-creation text.
  EXPECT_EQ(copy_dir_recursive((dir / "src").string(), (dir / "blocker/dest").string())
                .error()
                .rfind("创建目录失败: ", 0),
            0u);
}

TEST(FilesCopy, AFolderIsNeverCopiedIntoItself) {
  TempDir dir;
  write_file(dir / "src/sub/a.txt", "a");
  fs::create_directory_symlink(dir / "src", dir / "alias");
  const auto before = entries_below(dir.path());
  // Each destination resolves inside `src`: the folder itself, with a trailing slash, below it,
  // through the `alias` link, and through `..`.
  for (const auto& dest : {dir / "src", dir / "src/", dir / "src/copy", dir / "src/sub/copy",
                           dir / "alias/copy", dir / "src/../src/copy"}) {
    EXPECT_EQ(copy_item((dir / "src").string(), dest.string()).error(), "目标路径位于源文件夹之内")
        << dest;
  }
  EXPECT_EQ(entries_below(dir.path()), before);  // nothing was created
  // A sibling whose name merely starts the same way is a different folder.
  ASSERT_TRUE(copy_item((dir / "src").string(), (dir / "src2").string()).has_value());
  EXPECT_EQ(read_file(dir / "src2/sub/a.txt"), "a");
}

TEST(FilesCopy, ALinkBackIntoTheCopyEndsItInsteadOfLooping) {
  TempDir dir;
  write_file(dir / "src/a.txt", "a");
  fs::create_directory_symlink(dir / "src", dir / "src/sub_loop");
  const auto error = copy_item((dir / "src").string(), (dir / "dest").string());
  ASSERT_FALSE(error.has_value());
  // The error names the link's own path, not its target.
  EXPECT_EQ(error.error(), "链接指向正在复制的文件夹: " + (dir / "src/sub_loop").string());

  // A link to a folder that holds the destination would copy the copy.
  write_file(dir / "other/src2/b.txt", "b");
  // `up` points to `other`, which holds `other/dest`; following it would copy the destination into
  // itself.
  fs::create_directory_symlink(dir / "other", dir / "other/src2/up");
  EXPECT_EQ(copy_item((dir / "other/src2").string(), (dir / "other/dest").string()).error(),
            "链接指向正在复制的文件夹: " + (dir / "other/src2/up").string());
}
}  // namespace
}  // namespace wh
