/*
 * Finds the running program's path by reading the Linux /proc/self/exe link and derives its
 * folder, reporting errors as text.
 */
#include "platform/exe_path.hpp"

#include <cerrno>
#include <system_error>

#include "platform/os_error.hpp"

namespace wh {
std::expected<std::filesystem::path, std::string> current_exe_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(os_error_text(error.value()));
  return path;
}

std::expected<std::filesystem::path, std::string> exe_folder(
    const std::expected<std::filesystem::path, std::string>& exe) {
  // An earlier failure keeps its text behind a fixed prefix. A path with no parent, such as a bare
  // file name, gets a fixed message of its own.
  if (!exe) return std::unexpected("无法获取应用路径: " + exe.error());
  if (!exe->has_parent_path()) return std::unexpected(std::string("无法获取应用目录"));
  return exe->parent_path();
}
}  // namespace wh
