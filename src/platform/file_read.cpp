#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/large_buffer.hpp"
#include "platform/os_error.hpp"

namespace wh {
std::expected<InputFile, std::string> InputFile::open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::unexpected(last_os_error_text());
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(last_os_error_text());
  const auto kind = S_ISREG(info.st_mode)   ? Kind::regular
                    : S_ISDIR(info.st_mode) ? Kind::folder
                                            : Kind::other;
  // Reads of anything else than a regular file wait as they normally would.
  if (kind == Kind::other) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return InputFile(std::move(fd), info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0,
                   kind);
}

std::expected<std::size_t, std::string> InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
}

std::expected<std::string, std::string> read_to_end(InputFile& file, std::size_t max_bytes,
                                                    std::string_view too_large) {
  std::string bytes;
  // One spare byte lets the read that finds the end go without growing the buffer.
  const std::size_t hint = file.size_hint() > 0 ? file.size_hint() + 1 : 64 * 1024;
  bytes.reserve(std::min(hint, max_bytes + 1));
  prefer_huge_pages(bytes.data(), bytes.capacity());
  for (;;) {
    if (bytes.size() == bytes.capacity()) bytes.reserve(std::min(bytes.capacity() * 2, max_bytes + 1));
    const std::size_t start = bytes.size();
    std::expected<std::size_t, std::string> got;
    bytes.resize_and_overwrite(bytes.capacity(), [&](char* data, std::size_t size) {
      got = file.read(data + start, size - start);
      return start + got.value_or(0);
    });
    if (!got) return std::unexpected(std::move(got.error()));
    if (bytes.size() > max_bytes) return std::unexpected(std::string(too_large));
    if (*got == 0) return bytes;
  }
}

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return read_to_end(*file, std::string::npos - 1, {});
}
}  // namespace wh
