/*
 * Loops over write and pread until every byte is moved, retrying calls that a signal interrupted.
 */
#include "platform/unique_fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace wh {
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const auto n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all_at(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    // Reads from offset zero whatever the descriptor's position; a zero return, meaning end of
    // file before size bytes, is a failure.
    const auto n = ::pread(fd, data + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace wh
