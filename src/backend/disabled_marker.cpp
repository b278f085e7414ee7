#include "backend/disabled_marker.hpp"

#include "backend/path_exists.hpp"
#include "platform/plain_file.hpp"

namespace wh {
std::expected<void, std::string> toggle_disabled_marker(const std::filesystem::path& folder,
                                                        bool enabled) {
  // A relative or empty path would put the marker into the shell's own working folder.
  if (!folder.is_absolute())
    return std::unexpected(std::string(enabled ? "移除标记失败: " : "创建标记失败: ") +
                           "路径不是绝对路径: " + folder.string());
  const std::filesystem::path marker = folder / ".disabled";
  if (enabled) {
    if (!has_metadata(marker)) return {};
    if (auto removed = remove_plain_file(marker); !removed)
      return std::unexpected("移除标记失败: " + removed.error());
    return {};
  }
  if (auto written = write_whole_file(marker, ""); !written)
    return std::unexpected("创建标记失败: " + written.error());
  return {};
}
}  // namespace wh
