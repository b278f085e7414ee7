#pragma once
// Reading files with the system's own error text.
#include <cstddef>
#include <expected>
#include <string>

#include "platform/unique_fd.hpp"

namespace wh {
// A file open for reading piece by piece.
class InputFile {
 public:
  static std::expected<InputFile, std::string> open(const std::string& path);
  // The size when it was opened; the file may still grow or shrink, and some (under /proc)
  // report 0.
  std::size_t size_hint() const { return size_hint_; }
  // Up to `size` bytes into buffer; 0 at the end of the file.
  std::expected<std::size_t, std::string> read(char* buffer, std::size_t size);

 private:
  InputFile(UniqueFd fd, std::size_t size_hint) : fd_(std::move(fd)), size_hint_(size_hint) {}
  UniqueFd fd_;
  std::size_t size_hint_;
};

std::expected<std::string, std::string> read_whole_file(const std::string& path);
}  // namespace wh
