/*
 * Wraps a read-only descriptor as InputFile, which records the file's kind and its size at open,
 * and builds whole-file reads and kernel copies on top of it. read_to_end grows one string from
 * the size hint onward. copy_to prefers sendfile and falls back to a read-and-write loop when the
 * kernel refuses. Errors come back as the system's text from the call that failed.
 */
#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/large_buffer.hpp"
#include "platform/os_error.hpp"

namespace wh {
std::expected<InputFile, std::string> InputFile::open(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. It has no effect on reads
  // of regular files.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::unexpected(last_os_error_text());
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(last_os_error_text());
  const auto kind = S_ISREG(info.st_mode)   ? Kind::regular
                    : S_ISDIR(info.st_mode) ? Kind::folder
                                            : Kind::other;
  // Reads of anything else than a regular file wait as they normally would.
  if (kind == Kind::other) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  // A negative st_size is clamped to 0.
  return InputFile(std::move(fd), info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0,
                   kind);
}

std::expected<std::size_t, std::string> InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // Interrupted reads are retried, and any other failure returns its error text.
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
}

std::expected<std::size_t, std::string> InputFile::copy_to(int out_fd, std::size_t max_bytes) {
  constexpr std::size_t kPiece = 8 * 1024 * 1024;
  std::size_t copied = 0;
  // A single 8 MiB sendfile can pass max_bytes, so the count may exceed the limit by up to one
  // piece; the loop then stops, and callers compare the count themselves.
  while (copied <= max_bytes) {
    // A null offset makes sendfile use and advance the file's own offset, so fallback reads resume
    // where it stopped.
    const ssize_t got = ::sendfile(out_fd, fd_.get(), nullptr, kPiece);
    if (got == 0) return copied;
    if (got > 0) {
      copied += static_cast<std::size_t>(got);
      continue;
    }
    if (errno == EINTR) continue;
    // EINVAL and ENOSYS are taken to mean sendfile cannot serve this pair of descriptors, and any
    // other error ends the copy.
    if (errno != EINVAL && errno != ENOSYS) return std::unexpected(last_os_error_text());
    // Where the kernel cannot copy between these two, the bytes pass through here.
    char piece[64 * 1024];
    for (;;) {
      auto n = read(piece, sizeof piece);
      if (!n) return std::unexpected(std::move(n.error()));
      if (*n == 0) return copied;
      if (!write_all(out_fd, piece, *n)) return std::unexpected(last_os_error_text());
      copied += *n;
      // The fallback stops at the first piece that passes max_bytes, just as the sendfile path
      // does.
      if (copied > max_bytes) return copied;
    }
  }
  return copied;
}

std::expected<std::string, std::string> read_to_end(InputFile& file, std::size_t max_bytes,
                                                    std::string_view too_large) {
  std::string bytes;
  // One spare byte lets the read that finds the end go without growing the buffer.
  const std::size_t hint = file.size_hint() > 0 ? file.size_hint() + 1 : 64 * 1024;
  // Capped at max_bytes + 1 so that going past the limit can be detected: with max_bytes 100 and a
  // hint of 1000, 101 bytes are reserved, and a read that fills them reports too_large.
  bytes.reserve(std::min(hint, max_bytes + 1));
  prefer_huge_pages(bytes.data(), bytes.capacity());
  for (;;) {
    if (bytes.size() == bytes.capacity())
      bytes.reserve(std::min(bytes.capacity() * 2, max_bytes + 1));
    const std::size_t start = bytes.size();
    std::expected<std::size_t, std::string> got;
    // Each read fills whatever capacity is free, and the string is then shrunk back to what
    // arrived; a failed read adds nothing.
    bytes.resize_and_overwrite(bytes.capacity(), [&](char* data, std::size_t size) {
      got = file.read(data + start, size - start);
      return start + got.value_or(0);
    });
    if (!got) return std::unexpected(std::move(got.error()));
    if (bytes.size() > max_bytes) return std::unexpected(std::string(too_large));
    // Ends only on a zero-byte read. A 1000-byte file with hint 1000 fills 1000 of the 1001
    // reserved bytes, and the next read into the spare byte returns 0.
    if (*got == 0) return bytes;
  }
}

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // npos - 1 makes max_bytes + 1 equal npos, so no limit applies and no too_large message is
  // needed.
  return read_to_end(*file, std::string::npos - 1, {});
}
}  // namespace wh
