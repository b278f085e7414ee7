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
}  // namespace wh
