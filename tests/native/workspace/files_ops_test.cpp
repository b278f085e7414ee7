/*
 * Checks the file operations used by the workspace commands. Reading keeps the bytes as they are
 * and refuses invalid UTF-8, anything that is not a regular file, and files over the size limit.
 * Base64 output is checked for large files and for any piece length. Writing, creating and
 * deleting files and folders each have their own link and trailing-slash rules. Renames and moves
 * never replace a target. The JSON commands reach the same operations through their argument keys.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "files_support.hpp"
#include "platform/base64.hpp"
#include "platform/rename_no_replace.hpp"
#include "platform/unique_fd.hpp"
#include "workspace/file_ops.hpp"

namespace wh {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// The system text for ENOENT in the `os_error_text` form, used in the expected errors below.
constexpr const char* kMissing = "No such file or directory (os error 2)";

TEST(FilesOps, ReadFileKeepsTextAndRefusesInvalidUtf8) {
  TempDir dir;
  test::write_file(dir / "bom.txt", "\xEF\xBB\xBFline\r\nnext\n");
  test::write_file(dir / "latin1.txt", "caf\xE9");
  test::write_file(dir / "empty", "");
  // The byte-order mark and CRLF line endings come back untouched; no text conversion is done.
  EXPECT_EQ(read_file((dir / "bom.txt").string()).value(), "\xEF\xBB\xBFline\r\nnext\n");
  EXPECT_EQ(read_file((dir / "latin1.txt").string()).error(),
            "读取文件失败: stream did not contain valid UTF-8");
  // The same bytes that `read_file` refuses as text are returned by `read_file_binary` as Base64.
  EXPECT_EQ(read_file_binary((dir / "latin1.txt").string()).value(), "Y2Fm6Q==");
  EXPECT_EQ(read_file_binary((dir / "empty").string()).value(), "");
  EXPECT_EQ(read_file((dir / "none").string()).error(), std::string("读取文件失败: ") + kMissing);
  // A folder cannot be read as a file; the system's EISDIR text is passed through.
  EXPECT_EQ(read_file_binary(dir.path().string()).error(),
            "读取文件失败: Is a directory (os error 21)");
}

TEST(FilesOps, ReadingRefusesWhatIsNotARegularFileAndFilesTooLarge) {
  TempDir dir;
  // If a reader opened this FIFO in blocking mode before checking its type, the test would hang
  // here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening must not wait
  {
    std::ofstream sparse(dir / "huge.bin", std::ios::binary);  // allocates no disk
  }
  // One byte over `kReadLimitBytes`, so the size check alone must refuse it.
  fs::resize_file(dir / "huge.bin", kReadLimitBytes + 1);
  // A link to a device is followed, and the device is refused for not being a regular file.
  fs::create_symlink("/dev/zero", dir / "zero-link");
  struct Case {
    std::string path;
    std::string_view error;
  };
  const Case cases[] = {
      {"/dev/zero", kNotRegularFileText},
      {"/dev/null", kNotRegularFileText},
      {(dir / "zero-link").string(), kNotRegularFileText},
      {(dir / "fifo").string(), kNotRegularFileText},
      {(dir / "huge.bin").string(), kFileTooLargeText},
  };
  // An in-memory file serves as the output descriptor for `copy_file_binary`.
  UniqueFd out(::memfd_create("copy", MFD_CLOEXEC));
  // All three readers must give the same refusal texts for the same paths.
  for (const auto& c : cases) {
    EXPECT_EQ(read_file(c.path).error(), c.error) << c.path;
    EXPECT_EQ(read_file_binary(c.path).error(), c.error) << c.path;
    EXPECT_EQ(copy_file_binary(c.path, out.get()).error(), c.error) << c.path;
  }
  EXPECT_EQ(kFileTooLargeText, "读取文件失败: 文件过大（超过 100 MB）");
  EXPECT_EQ(kNotRegularFileText, "读取文件失败: 不是普通文件");

  // Exactly at the limit is still read; /proc files report no size and are read whole.
  fs::resize_file(dir / "huge.bin", kReadLimitBytes);
  // The limit is inclusive: a file of exactly `kReadLimitBytes` is read whole.
  EXPECT_EQ(read_file((dir / "huge.bin").string()).value().size(), kReadLimitBytes);
  // `/proc` files report size 0 but have content, so the reader must read to end of file instead
  // of trusting the reported size.
  EXPECT_NE(read_file("/proc/self/status").value().find("Name:"), std::string::npos);
}

TEST(FilesOps, ReadFileBinaryOfALargeFileRoundTrips) {
  TempDir dir;
  // 3 MiB plus 2 bytes leaves a final group of two bytes, which needs one `=` of padding.
  std::string bytes(3 * 1024 * 1024 + 2, '\0');
  // `i * 7 % 251` makes the first three bytes 00 07 0E, which encode to `AAcO`.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  test::write_file(dir / "big.bin", bytes);
  auto encoded = read_file_binary((dir / "big.bin").string());
  ASSERT_TRUE(encoded.has_value());
  // The length is four characters per started group of three bytes; for example, 3145730 bytes
  // make 1048577 groups, which give 4194308 characters.
  EXPECT_EQ(encoded->size(), (bytes.size() + 2) / 3 * 4);
  // The encoded text has no line breaks.
  EXPECT_EQ(encoded->find('\n'), std::string::npos);
  EXPECT_EQ(encoded->substr(0, 4), "AAcO");                    // 00 07 0E
  EXPECT_EQ(encoded->substr(encoded->size() - 4, 4), "dXw=");  // the last two bytes: 75 7C

  // The bytes handed on to an encoder elsewhere, and a /proc file that reports no size.
  for (const std::string& path : {(dir / "big.bin").string(), std::string("/proc/self/status")}) {
    UniqueFd out(::memfd_create("copy", MFD_CLOEXEC));
    auto copied = copy_file_binary(path, out.get());
    ASSERT_TRUE(copied.has_value()) << path;
    // `copy_file_binary` returns the number of bytes it wrote. `pread` at offset 0 reads them back
    // without moving the file position, which sits at the end after writing.
    std::string back(*copied, '\0');
    ASSERT_EQ(::pread(out.get(), back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
    if (path.ends_with("big.bin"))
      EXPECT_EQ(back, bytes);
    else
      EXPECT_NE(back.find("Name:"), std::string::npos);
  }
}

TEST(FilesOps, Base64PiecesOfAnyLengthGiveTheWholeText) {
  // 23 bytes, ending in 0xff, NUL and 0x01, so the last group is two bytes and the text ends in
  // one `=`.
  const std::string bytes("any carnal pleasure.\xff\x00\x01", 23);
  const std::string whole = "YW55IGNhcm5hbCBwbGVhc3VyZS7/AAE=";
  for (std::size_t step : {1u, 2u, 4u, 5u, 7u, 100u}) {
    Base64Encoder encoder(step == 5 ? 0 : bytes.size());  // a wrong size hint is harmless
    // Piece lengths that are not multiples of three make the encoder carry leftover bytes from one
    // `add` to the next.
    for (std::size_t at = 0; at < bytes.size(); at += step) encoder.add(bytes.substr(at, step));
    EXPECT_EQ(encoder.finish(), whole) << step;
  }
  // An encoder that was never fed finishes with the empty text.
  EXPECT_EQ(Base64Encoder().finish(), "");
}

TEST(FilesOps, WriteFileReplacesContentButMakesNoFolders) {
  TempDir dir;
  const auto path = dir / "note.txt";
  test::write_file(path, "a much longer old content");
  // The old content is longer than the new, so any bytes left after the new content would show up.
  ASSERT_TRUE(write_file(path.string(), "new\n").has_value());
  EXPECT_EQ(test::read_file(path), "new\n");
  // Unlike `create_file`, `write_file` does not create missing parent folders.
  EXPECT_EQ(write_file((dir / "no/such/x.txt").string(), "x").error(),
            std::string("写入文件失败: ") + kMissing);
}

TEST(FilesOps, CreateFileMakesParentsAndEmptiesExistingFiles) {
  TempDir dir;
  const auto deep = dir / "new/sub/a.txt";
  // Both missing parent folders are created before the file.
  ASSERT_TRUE(create_file(deep.string()).has_value());
  EXPECT_TRUE(fs::is_regular_file(deep));
  EXPECT_EQ(fs::file_size(deep), 0u);

  test::write_file(dir / "full.txt", "content");
  ASSERT_TRUE(create_file((dir / "full.txt").string()).has_value());
  // An existing file is emptied, not kept.
  EXPECT_EQ(test::read_file(dir / "full.txt"), "");

  // A file where a folder should be: as parent it exists, as grandparent it must be created.
  EXPECT_EQ(create_file((dir / "full.txt/x").string()).error(),
            "创建文件失败: Not a directory (os error 20)");
  // Here the middle folder has to be created below a file, so the folder-creation step fails first
  // with its own text prefix.
  EXPECT_EQ(create_file((dir / "full.txt/sub/x").string()).error().rfind("创建目录失败: ", 0), 0u);
}

TEST(FilesOps, ParentFolderDropsTheFinalComponent) {
  struct Case {
    const char* path;
    std::optional<std::string> parent;
  };
  // A trailing slash is dropped first, so `/w/new/` gives `/w`. Repeated slashes are collapsed,
  // and `/a` gives `/`. The root and a bare name have no parent.
  const Case cases[] = {
      {"/w/new/a.txt", "/w/new"}, {"/w/new/", "/w"},       {"/w//a", "/w"},  {"/a", "/"},
      {"/", std::nullopt},        {"a.txt", std::nullopt}, {"dir/a", "dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
}

TEST(FilesOps, CreateDirectoryIsFineWithWhatExists) {
  TempDir dir;
  const auto nested = (dir / "a/b/c").string();
  ASSERT_TRUE(create_directory(nested).has_value());
  EXPECT_TRUE(fs::is_directory(nested));
  // Calling it on a folder that already exists succeeds.
  EXPECT_TRUE(create_directory(nested).has_value());
  test::write_file(dir / "file", "");
  EXPECT_EQ(create_directory((dir / "file/x").string()).error().rfind("创建目录失败: ", 0), 0u);
}

TEST(FilesOps, DeleteFileRemovesFilesAndLinksOnly) {
  TempDir dir;
  test::write_file(dir / "ro.txt", "x");
  fs::permissions(dir / "ro.txt", fs::perms::owner_read);
  // A read-only file is still deleted.
  ASSERT_TRUE(delete_file((dir / "ro.txt").string()).has_value());
  EXPECT_FALSE(fs::exists(dir / "ro.txt"));

  fs::create_directory(dir / "folder");
  fs::create_directory_symlink(dir / "folder", dir / "link");
  // Deleting a link to a folder removes only the link; the folder stays.
  ASSERT_TRUE(delete_file((dir / "link").string()).has_value());
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  // A real folder is refused with the system's EISDIR text.
  EXPECT_EQ(delete_file((dir / "folder").string()).error(),
            "删除文件失败: Is a directory (os error 21)");
  EXPECT_EQ(delete_file((dir / "gone").string()).error(), std::string("删除文件失败: ") + kMissing);
}

TEST(FilesOps, DeleteDirectoryRemovesTheTreeButNotWhatLinksPointTo) {
  TempDir dir;
  test::write_file(dir / "outside/keep.txt", "keep");
  test::write_file(dir / "tree/a/b/c.txt", "x");
  fs::create_directory_symlink(dir / "outside", dir / "tree/a/to_outside");
  // The link inside the tree is removed but not followed, so `outside/keep.txt` stays.
  ASSERT_TRUE(delete_directory((dir / "tree").string()).has_value());
  EXPECT_FALSE(fs::exists(dir / "tree"));
  EXPECT_EQ(test::read_file(dir / "outside/keep.txt"), "keep");

  EXPECT_EQ(delete_directory((dir / "tree").string()).error(),
            std::string("删除目录失败: ") + kMissing);
  // A regular file is refused with ENOTDIR rather than deleted.
  EXPECT_EQ(delete_directory((dir / "outside/keep.txt").string()).error(),
            "删除目录失败: Not a directory (os error 20)");
}

TEST(FilesOps, DeleteDirectoryThroughALinkRemovesOnlyTheLink) {
  TempDir dir;
  test::write_file(dir / "elsewhere/keep.txt", "keep");
  fs::create_directory(dir / "ws");
  // With one or two trailing slashes after a link's name, only the link is removed and its target
  // stays; the link is remade on each pass.
  for (const char* name : {"ws/link/", "ws/link//"}) {
    fs::create_directory_symlink(dir / "elsewhere", dir / "ws/link");
    ASSERT_TRUE(delete_directory((dir / name).string()).has_value()) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ws/link"))) << name;
    EXPECT_EQ(test::read_file(dir / "elsewhere/keep.txt"), "keep") << name;
  }
  fs::create_directory_symlink(dir / "elsewhere", dir / "ws/link");
  // A final `.` or `..` component is refused with EINVAL, even for `elsewhere/.`, which names a
  // real folder.
  for (const char* name : {"ws/link/.", "ws/link/./", "ws/link/..", "elsewhere/."}) {
    EXPECT_EQ(delete_directory((dir / name).string()).error(),
              "删除目录失败: Invalid argument (os error 22)")
        << name;
  }
  EXPECT_EQ(test::read_file(dir / "elsewhere/keep.txt"), "keep");
  fs::create_directory(dir / "plain");
  // A trailing slash on a real folder's name still removes the folder.
  ASSERT_TRUE(delete_directory((dir / "plain/").string()).has_value());
  EXPECT_FALSE(fs::exists(dir / "plain"));
}

// Nothing at the target is ever replaced, neither by the system's refusal nor by the way
// round it for file systems that lack it.
TEST(FilesOps, RenameAndMoveNeverReplaceTheTarget) {
  struct Case {
    const char* what;
    std::vector<std::string> made;  // below the folder; names ending in "/" are folders
    const char* from;
    const char* to;
    int error;  // 0: the rename goes through
  };
  // Each case lists what exists before the call, the source and target names, and the errno
  // expected, or 0 for a rename that goes through. Every occupied target gives EEXIST, a folder
  // moved into itself gives EINVAL, and a missing source gives ENOENT.
  const Case cases[] = {
      {"file onto file", {"a.txt", "b.txt"}, "a.txt", "b.txt", EEXIST},
      {"file onto folder", {"a.txt", "d/"}, "a.txt", "d", EEXIST},
      {"folder onto empty folder", {"src/x", "empty/"}, "src", "empty", EEXIST},
      {"folder onto full folder", {"src/x", "full/y"}, "src", "full", EEXIST},
      {"folder onto file", {"src/x", "a.txt"}, "src", "a.txt", EEXIST},
      {"folder into itself", {"src/x"}, "src", "src/inner", EINVAL},
      {"file to a free name", {"a.txt"}, "a.txt", "c.txt", 0},
      {"folder into another", {"src/x", "full/y"}, "src", "full/src", 0},
      {"missing source", {}, "gone", "c.txt", ENOENT},
  };
  // Both functions must give the same results for every case.
  for (const auto rename : {&rename_no_replace, &claim_then_rename}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (rename == &claim_then_rename ? " (claimed)" : ""));
      // Each case gets a fresh folder, so cases do not see each other's files.
      TempDir dir;
      for (const auto& name : c.made) {
        if (name.ends_with('/')) {
          fs::create_directories(dir / name);
        } else {
          // Each file holds its own name, so the snapshot would show if content moved between
          // names.
          test::write_file(dir / name, name);
        }
      }
      const auto before = test::snapshot(dir.path());
      // Both functions report failure as a raw errno value, compared with `c.error` below.
      const auto done = (*rename)((dir / c.from).string(), (dir / c.to).string());
      if (c.error != 0) {
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(test::snapshot(dir.path()), before);  // every name and byte as it was
      } else {
        ASSERT_TRUE(done.has_value()) << done.error();
        EXPECT_FALSE(fs::exists(dir / c.from));
        EXPECT_TRUE(fs::exists(dir / c.to));
      }
    }
  }
}

TEST(FilesOps, RenameAndMoveFailWithTheirOwnTexts) {
  TempDir dir;
  test::write_file(dir / "old.txt", "old");
  test::write_file(dir / "new.txt", "existing");
  EXPECT_EQ(rename_item((dir / "old.txt").string(), (dir / "new.txt").string()).error(),
            "重命名失败: File exists (os error 17)");
  EXPECT_EQ(move_item((dir / "old.txt").string(), (dir / "new.txt").string()).error(),
            "移动失败: File exists (os error 17)");
  EXPECT_EQ(test::read_file(dir / "new.txt"), "existing");
  ASSERT_TRUE(move_item((dir / "old.txt").string(), (dir / "moved.txt").string()).has_value());
  EXPECT_EQ(test::read_file(dir / "moved.txt"), "old");
}

TEST(FilesOps, CommandsTakeTheirArgumentKeys) {
  TempDir dir;
  const auto file = (dir / "x/a.txt").string();
  // `value_or` returns a placeholder on failure, so the comparisons that follow fail plainly
  // instead of throwing.
  const auto run = [](std::string_view name, const Json& args) {
    auto result = test::run_file_command(name, args);
    EXPECT_TRUE(result.has_value()) << name << ": " << result.error();
    return result.value_or(Json("failed"));
  };
  // Commands with nothing to return answer with JSON null.
  EXPECT_TRUE(run("create_directory", Json{{"path", (dir / "x").string()}}).is_null());
  EXPECT_TRUE(run("create_file", Json{{"path", file}}).is_null());
  EXPECT_TRUE(run("write_file", Json{{"path", file}, {"content", "hé"}}).is_null());
  EXPECT_EQ(run("read_file", Json{{"path", file}}), Json("hé"));
  // "hé" is three bytes in UTF-8, which encode to the four characters `aMOp`.
  EXPECT_EQ(run("read_file_binary", Json{{"path", file}}), Json("aMOp"));
  EXPECT_TRUE(run("rename_item", Json{{"oldPath", file}, {"newPath", file + "2"}}).is_null());
  EXPECT_TRUE(run("move_item", Json{{"sourcePath", file + "2"}, {"destPath", file}}).is_null());
  EXPECT_TRUE(run("copy_item", Json{{"sourcePath", file}, {"destPath", file + "3"}}).is_null());
  EXPECT_EQ(run("path_exists", Json{{"path", file + "3"}}), Json(true));
  EXPECT_TRUE(run("delete_file", Json{{"path", file + "3"}}).is_null());
  // The workspace info arrives as an object holding the given path and the derived name.
  EXPECT_EQ(run("get_workspace_info", Json{{"path", (dir / "x").string()}}),
            (Json{{"path", (dir / "x").string()}, {"name", "x"}}));
  EXPECT_TRUE(run("delete_directory", Json{{"path", (dir / "x").string()}}).is_null());
  EXPECT_EQ(run("path_exists", Json{{"path", file}}), Json(false));
  // Once the folder is gone, reading fails with the read prefix and the ENOENT text.
  EXPECT_EQ(test::run_file_command("read_file", Json{{"path", file}}).error(),
            std::string("读取文件失败: ") + kMissing);
}
}  // namespace
}  // namespace wh
