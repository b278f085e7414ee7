#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/large_buffer.hpp"
#include "platform/os_error.hpp"

namespace wh {
std::expected<InputFile, std::string> InputFile::open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_os_error_text());
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(last_os_error_text());
  return InputFile(std::move(fd), info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
}

std::expected<std::size_t, std::string> InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
}

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  std::string bytes;
  // One spare byte lets the read that finds the end go without growing the buffer.
  bytes.reserve(file->size_hint() > 0 ? file->size_hint() + 1 : 64 * 1024);
  prefer_huge_pages(bytes.data(), bytes.capacity());
  for (;;) {
    if (bytes.size() == bytes.capacity()) bytes.reserve(bytes.capacity() * 2);
    const std::size_t start = bytes.size();
    std::expected<std::size_t, std::string> got;
    bytes.resize_and_overwrite(bytes.capacity(), [&](char* data, std::size_t size) {
      got = file->read(data + start, size - start);
      return start + got.value_or(0);
    });
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got == 0) return bytes;
  }
}
}  // namespace wh
