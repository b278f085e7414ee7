#pragma once
// Reading files with the system's own error text.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.hpp"

namespace wh {
// A file open for reading piece by piece.
class InputFile {
 public:
  // Opening never waits: a FIFO without a writer opens at once (and is no regular file).
  static std::expected<InputFile, std::string> open(const std::string& path);
  bool is_regular() const { return kind_ == Kind::regular; }
  bool is_folder() const { return kind_ == Kind::folder; }
  // The size when it was opened; the file may still grow or shrink, and some (under /proc)
  // report 0.
  std::size_t size_hint() const { return size_hint_; }
  // Up to `size` bytes into buffer; 0 at the end of the file.
  std::expected<std::size_t, std::string> read(char* buffer, std::size_t size);
  // The rest of the file appended to out_fd by the kernel, without passing through this
  // process; stops once more than max_bytes have gone. The count copied.
  std::expected<std::size_t, std::string> copy_to(int out_fd, std::size_t max_bytes);

 private:
  enum class Kind { regular, folder, other };
  InputFile(UniqueFd fd, std::size_t size_hint, Kind kind)
      : fd_(std::move(fd)), size_hint_(size_hint), kind_(kind) {}
  UniqueFd fd_;
  std::size_t size_hint_;
  Kind kind_;
};

std::expected<std::string, std::string> read_whole_file(const std::string& path);

// The rest of the file; once more than max_bytes have come, the error is `too_large`.
std::expected<std::string, std::string> read_to_end(InputFile& file, std::size_t max_bytes,
                                                    std::string_view too_large);
}  // namespace wh
