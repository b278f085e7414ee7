#include "platform/rename_no_replace.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wh {
std::expected<void, int> rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  // EINVAL also means a folder moved into itself; the claim then fails the same way.
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) return claim_then_rename(from, to);
  return std::unexpected(error);
}

std::expected<void, int> claim_then_rename(const std::string& from, const std::string& to) {
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) return std::unexpected(errno);
  if (S_ISDIR(source.st_mode)) {
    if (::mkdir(to.c_str(), 0700) != 0) return std::unexpected(errno);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      const int error = errno;
      ::rmdir(to.c_str());  // only while still empty: whatever someone put there stays
      return std::unexpected(error);
    }
    return {};
  }
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return std::unexpected(error);
  }
  return {};
}
}  // namespace wh
