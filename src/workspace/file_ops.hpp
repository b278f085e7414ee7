#pragma once
// Reading, writing, creating, deleting and renaming workspace files and folders. Each error is
// the command's fixed prefix followed by the system's text.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace wh {
// Reading refuses what is not a regular file and files larger than what one answer to the page
// can carry.
inline constexpr std::size_t kReadLimitBytes = std::size_t{100} * 1024 * 1024;
inline constexpr std::string_view kNotRegularFileText = "读取文件失败: 不是普通文件";
inline constexpr std::string_view kFileTooLargeText = "读取文件失败: 文件过大（超过 100 MB）";

// The whole file as text; it must be valid UTF-8.
std::expected<std::string, std::string> read_file(const std::string& path);
// The whole file's bytes as padded standard Base64.
std::expected<std::string, std::string> read_file_binary(const std::string& path);
// The same file's bytes appended to out_fd, for an encoder elsewhere; the count, or the error
// read_file_binary would give.
std::expected<std::size_t, std::string> copy_file_binary(const std::string& path, int out_fd);
// Creates or empties the file and writes the content; parents are not created.
std::expected<void, std::string> write_file(const std::string& path, std::string_view content);
// Creates missing parent folders, then creates or empties the file.
std::expected<void, std::string> create_file(const std::string& path);
// Creates the folder and every missing ancestor; an existing folder is fine.
std::expected<void, std::string> create_directory(const std::string& path);
// Removes one file or link, never a folder.
std::expected<void, std::string> delete_file(const std::string& path);
// Removes the folder and everything beneath it; links are removed, not followed.
std::expected<void, std::string> delete_directory(const std::string& path);
// The system's rename: replaces a file at the destination, never a non-empty folder.
std::expected<void, std::string> rename_item(const std::string& old_path,
                                             const std::string& new_path);
std::expected<void, std::string> move_item(const std::string& source_path,
                                           const std::string& dest_path);

// The path without its final component; nothing for a bare name or the root.
std::optional<std::string> parent_folder(std::string_view path);
}  // namespace wh
