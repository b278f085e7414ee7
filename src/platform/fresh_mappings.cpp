/*
 * Parses maps text into address ranges and compares two snapshots of it. parse_mappings marks the
 * private, read-write, file-less ranges. fresh_ranges subtracts every earlier range from each of
 * those in one forward pass, relying on both lists ascending.
 */
#include "platform/fresh_mappings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace wh {
namespace {
// Splits off the next space-separated field and advances line past it; runs of spaces count as one
// separator, and a blank rest yields an empty field.
std::string_view next_field(std::string_view& line) {
  const auto begin = line.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(begin);
  const auto end = line.find(' ');
  const auto field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

bool parse_hex(std::string_view text, std::uintptr_t& out) {
  const auto* last = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), last, out, 16);
  return error == std::errc{} && at == last && !text.empty();
}
}  // namespace

std::vector<Mapping> parse_mappings(std::string_view maps) {
  std::vector<Mapping> out;
  while (!maps.empty()) {
    const auto newline = maps.find('\n');
    std::string_view line = maps.substr(0, newline);
    maps.remove_prefix(newline == std::string_view::npos ? maps.size() : newline + 1);

    const auto range = next_field(line);
    const auto perms = next_field(line);
    next_field(line);  // offset
    next_field(line);  // device
    const auto inode = next_field(line);
    // Whatever follows the inode, with leading spaces skipped; when nothing follows, npos is
    // clamped to the size and the path is empty.
    const auto path = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
    const auto dash = range.find('-');
    Mapping mapping;
    if (dash == std::string_view::npos || !parse_hex(range.substr(0, dash), mapping.start) ||
        !parse_hex(range.substr(dash + 1), mapping.end) || mapping.end <= mapping.start ||
        inode.empty())
      continue;
    mapping.anonymous_rw = perms == "rw-p" && inode == "0" && path.empty();
    out.push_back(mapping);
  }
  return out;
}

std::vector<Mapping> fresh_ranges(const std::vector<Mapping>& before,
                                  const std::vector<Mapping>& now, std::size_t min_size,
                                  std::size_t max_size) {
  std::vector<Mapping> out;
  const auto keep = [&](std::uintptr_t start, std::uintptr_t end) {
    if (end > start && end - start >= min_size && end - start <= max_size)
      out.push_back({start, end, true});
  };
  std::size_t b = 0;
  for (const auto& mapping : now) {
    if (!mapping.anonymous_rw) continue;
    while (b < before.size() && before[b].end <= mapping.start) ++b;
    auto at = mapping.start;
    // Cuts out each overlapping earlier range: for now [0x1000,0x5000) and before [0x2000,0x3000),
    // it keeps [0x1000,0x2000), jumps to 0x3000 and, after the loop, keeps [0x3000,0x5000).
    for (auto i = b; i < before.size() && before[i].start < mapping.end; ++i) {
      keep(at, std::min(before[i].start, mapping.end));
      at = std::max(at, before[i].end);
    }
    keep(at, mapping.end);
  }
  return out;
}

std::string read_own_maps() {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  std::size_t used = 0;
  for (;;) {
    // Keeps at least 64 KiB free for each read by growing 256 KiB at a time, and reads until end
    // of file.
    if (text.size() - used < 65536) text.resize(used + 262144);
    const auto n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(used);
  return text;
}

}  // namespace wh
