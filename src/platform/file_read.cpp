#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"

namespace wh {
namespace {
// Appends up to `room` bytes read from fd; 0 at the end of the file, -1 with errno on failure.
ssize_t read_more(int fd, std::string& out, std::size_t room) {
  const std::size_t start = out.size();
  ssize_t got = 0;
  out.resize_and_overwrite(start + room, [&](char* data, std::size_t) {
    do {
      got = ::read(fd, data + start, room);
    } while (got < 0 && errno == EINTR);
    return start + static_cast<std::size_t>(got > 0 ? got : 0);
  });
  return got;
}
}  // namespace

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_os_error_text());
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(last_os_error_text());
  std::string bytes;
  // The size is only a hint: the file may grow or shrink while it is read, and files such as
  // those under /proc report 0. One spare byte lets the read that finds the end skip a regrowth.
  bytes.reserve(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024);
  for (;;) {
    if (bytes.size() == bytes.capacity()) bytes.reserve(bytes.capacity() * 2);
    const ssize_t got = read_more(fd.get(), bytes, bytes.capacity() - bytes.size());
    if (got < 0) return std::unexpected(last_os_error_text());
    if (got == 0) return bytes;
  }
}
}  // namespace wh
