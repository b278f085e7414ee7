#include "workspace/file_ops.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/base64.hpp"
#include "platform/file_read.hpp"
#include "platform/os_error.hpp"
#include "platform/plain_file.hpp"
#include "platform/rename_no_replace.hpp"
#include "platform/utf8.hpp"

namespace fs = std::filesystem;

namespace wh {
namespace {
std::string failure(const char* prefix, const std::error_code& error) {
  return prefix + os_error_text(error.value());
}

// Never onto something that exists: the page picks a free name, and a file made in between
// is refused here rather than replaced.
std::expected<void, std::string> system_rename(const std::string& from, const std::string& to,
                                               const char* prefix) {
  auto renamed = rename_no_replace(from, to);
  if (!renamed) return std::unexpected(prefix + os_error_text(renamed.error()));
  return {};
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// What is not a regular file (a device that never ends, a FIFO that waits for a writer) and
// files larger than the page can be handed are refused before a byte is read.
std::expected<InputFile, std::string> open_for_reading(const std::string& path) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected("读取文件失败: " + file.error());
  if (file->is_folder()) return std::unexpected("读取文件失败: " + os_error_text(EISDIR));
  if (!file->is_regular()) return std::unexpected(std::string(kNotRegularFileText));
  if (file->size_hint() > kReadLimitBytes) return std::unexpected(std::string(kFileTooLargeText));
  return file;
}
}  // namespace

std::expected<std::string, std::string> read_file(const std::string& path) {
  auto file = open_for_reading(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // The file may grow while it is read.
  auto bytes = read_to_end(*file, kReadLimitBytes, kFileTooLargeText);
  if (!bytes) {
    if (bytes.error() == kFileTooLargeText) return std::unexpected(std::move(bytes.error()));
    return std::unexpected("读取文件失败: " + bytes.error());
  }
  if (!is_valid_utf8(*bytes))
    return std::unexpected(std::string("读取文件失败: ") + kInvalidUtf8Text);
  return std::move(*bytes);
}

std::expected<std::string, std::string> read_file_binary(const std::string& path) {
  auto file = open_for_reading(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // Encoded piece by piece: the file's bytes are never held whole beside their encoding.
  Base64Encoder encoder(file->size_hint());
  char piece[96 * 1024];
  std::size_t total = 0;
  for (;;) {
    auto got = file->read(piece, sizeof piece);
    if (!got) return std::unexpected("读取文件失败: " + got.error());
    if (*got == 0) return encoder.finish();
    total += *got;
    if (total > kReadLimitBytes) return std::unexpected(std::string(kFileTooLargeText));
    encoder.add(std::string_view(piece, *got));
  }
}

std::expected<std::size_t, std::string> copy_file_binary(const std::string& path, int out_fd) {
  auto file = open_for_reading(path);
  if (!file) return std::unexpected(std::move(file.error()));
  auto copied = file->copy_to(out_fd, kReadLimitBytes);
  if (!copied) return std::unexpected("读取文件失败: " + copied.error());
  if (*copied > kReadLimitBytes) return std::unexpected(std::string(kFileTooLargeText));
  return copied;
}

std::expected<void, std::string> write_file(const std::string& path, std::string_view content) {
  auto written = write_whole_file(path, content);
  if (!written) return std::unexpected("写入文件失败: " + written.error());
  return {};
}

std::optional<std::string> parent_folder(std::string_view path) {
  path = without_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (path == "/" || slash == std::string_view::npos) return std::nullopt;
  auto parent = without_trailing_slashes(path.substr(0, slash));
  return std::string(parent.empty() ? "/" : parent);
}

std::expected<void, std::string> create_file(const std::string& path) {
  if (auto parent = parent_folder(path)) {
    std::error_code error;
    if (!fs::exists(*parent, error)) {
      fs::create_directories(*parent, error);
      if (error) return std::unexpected(failure("创建目录失败: ", error));
    }
  }
  auto created = write_whole_file(path, {});
  if (!created) return std::unexpected("创建文件失败: " + created.error());
  return {};
}

std::expected<void, std::string> create_directory(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return std::unexpected(failure("创建目录失败: ", error));
  return {};
}

std::expected<void, std::string> delete_file(const std::string& path) {
  auto removed = remove_plain_file(path);
  if (!removed) return std::unexpected("删除文件失败: " + removed.error());
  return {};
}

std::expected<void, std::string> delete_directory(const std::string& given) {
  // "link/" would name the link's target: the folder named is the link itself. A final "." or
  // ".." names a folder by another name; removing through it would empty that folder first.
  const std::string path(without_trailing_slashes(given));
  const auto last = path.substr(path.rfind('/') + 1);
  if (last == "." || last == "..") return std::unexpected("删除目录失败: " + os_error_text(EINVAL));
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error) return std::unexpected(failure("删除目录失败: ", error));
  // A link given as the folder is removed itself, like every link beneath it.
  if (fs::is_symlink(status)) {
    auto removed = remove_plain_file(path);
    if (!removed) return std::unexpected("删除目录失败: " + removed.error());
    return {};
  }
  if (!fs::is_directory(status)) return std::unexpected("删除目录失败: " + os_error_text(ENOTDIR));
  fs::remove_all(path, error);
  if (error) return std::unexpected(failure("删除目录失败: ", error));
  return {};
}

std::expected<void, std::string> rename_item(const std::string& old_path,
                                             const std::string& new_path) {
  return system_rename(old_path, new_path, "重命名失败: ");
}

std::expected<void, std::string> move_item(const std::string& source_path,
                                           const std::string& dest_path) {
  return system_rename(source_path, dest_path, "移动失败: ");
}
}  // namespace wh
