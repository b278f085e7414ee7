/*
 * Gives each test a fresh folder made by `mkdtemp` under the system temporary folder and removed
 * with all its contents when the object is destroyed. Two helpers write a file (creating its
 * parents) and read a whole file, both in binary mode.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wh::test {
class TempDir {
 public:
  TempDir() {
    // `mkdtemp` fills the trailing `XXXXXX` in place, so the pattern must sit in a writable
    // buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "wh-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Owner permissions are added first so that folders a test made read-only can still be
    // emptied. Errors are collected rather than thrown, so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // Parent folders are created first, so nested names such as `a/b/c.txt` can be written directly.
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the function returns; binary mode keeps `\r\n` and other bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to end of file; a file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace wh::test
