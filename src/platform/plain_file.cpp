/*
 * Writes or removes one file through the plain system calls, giving errno's text on failure.
 */
#include "platform/plain_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"

namespace wh {
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return std::unexpected(last_os_error_text());
  // The file was already emptied by O_TRUNC, so a failed write leaves it holding fewer bytes than
  // given.
  if (!write_all(fd.get(), bytes.data(), bytes.size()))
    return std::unexpected(last_os_error_text());
  return {};
}

std::expected<void, std::string> remove_plain_file(const std::filesystem::path& path) {
  // unlink, not remove(3): remove would also take away an empty folder.
  if (::unlink(path.c_str()) != 0) return std::unexpected(last_os_error_text());
  return {};
}
}  // namespace wh
