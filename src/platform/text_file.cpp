/*
 * Reads whole files as text and keeps only their last lines: read_text_file gathers every byte and
 * rejects invalid UTF-8, last_lines trims the text to a count, and read_log_lines joins the two,
 * returning the caller's placeholder when the file is absent.
 */
#include "platform/text_file.hpp"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "platform/os_error.hpp"
#include "platform/text_rules.hpp"
#include "platform/unique_fd.hpp"
#include "platform/utf8.hpp"

namespace wh {

std::string last_lines(std::string_view text, std::size_t count) {
  const auto lines = split_lines(text);
  // Start of the kept tail: 5 lines with count 2 start at index 3; a count of 0 gives an empty
  // string, and the lines are joined without a trailing newline.
  const std::size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) out += '\n';
    out += lines[i];
  }
  return out;
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_os_error_text());
  std::string text;
  char buffer[65536];
  for (;;) {
    const auto n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error_text());
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Validity is checked only once the whole file is read, so a multibyte character split across
  // two reads is not rejected.
  if (!is_valid_utf8(text)) return std::unexpected(std::string(kInvalidUtf8Text));
  return text;
}

std::expected<std::string, std::string> read_log_lines(const std::filesystem::path& path,
                                                       std::size_t count,
                                                       std::string_view missing) {
  // Existence is a metadata query: any failure to read it counts as missing.
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error) return std::string(missing);
  auto text = read_text_file(path);
  if (!text) return std::unexpected("读取日志失败: " + text.error());
  return last_lines(*text, count);
}

}  // namespace wh
