#include "workspace/file_copy.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/folder_reader.hpp"
#include "platform/os_error.hpp"
#include "platform/utf8.hpp"
#include "workspace/file_node.hpp"

namespace fs = std::filesystem;

namespace wh {
namespace {
constexpr const char* kDestInsideSource = "目标路径位于源文件夹之内";
constexpr const char* kLinkLoop = "链接指向正在复制的文件夹: ";

// Whether `path` is `folder` or lies beneath it; both are canonical.
bool within(const std::string& folder, const std::string& path) {
  if (folder.empty() || !path.starts_with(folder)) return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// What keeps a copy finite: the destination and the source folders on the way down, all
// canonical. Empty entries are unknown and never match.
struct CopyBounds {
  std::string dest;
  std::vector<std::string> folders;

  // A folder reached through a link must not hold the destination or any folder being copied.
  bool closes_loop(const std::string& folder) const {
    return within(folder, dest) || std::any_of(folders.begin(), folders.end(),
                                               [&](const auto& f) { return within(folder, f); });
  }
};

std::expected<void, std::string> copy_one_file(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return std::unexpected("复制文件失败: " + os_error_text(error.value()));
  return {};
}

struct SourceEntry {
  std::string name;
  bool listed_as_folder;  // a folder itself, not reached through a link
  bool is_folder;
};

std::expected<void, std::string> copy_tree(const std::string& source, const std::string& dest,
                                           CopyBounds& bounds) {
  std::error_code error;
  fs::create_directories(dest, error);
  if (error) return std::unexpected("创建目录失败: " + os_error_text(error.value()));

  // The whole listing is read first, so open folders do not pile up with the depth.
  std::vector<SourceEntry> entries;
  {
    auto reader = FolderReader::open(source);
    if (!reader) return std::unexpected("读取目录失败: " + reader.error());
    while (true) {
      auto next = reader->next();
      if (!next) return std::unexpected("读取条目失败: " + next.error());
      if (!*next) break;
      const FolderEntry& entry = **next;
      entries.push_back(
          {std::string(entry.name), entry.listed_as_folder(), reader->is_folder(entry)});
    }
  }

  for (const auto& entry : entries) {
    const std::string from = child_path(source, entry.name);
    const std::string to = child_path(dest, entry.name);
    if (!entry.is_folder) {
      if (auto copied = copy_one_file(from, to); !copied) return copied;
      continue;
    }
    std::string canonical;
    const std::string& parent = bounds.folders.back();
    if (entry.listed_as_folder) {
      if (!parent.empty()) canonical = child_path(parent, entry.name);
    } else {
      canonical = fs::canonical(from, error).string();
      if (error) canonical.clear();
      if (bounds.closes_loop(canonical)) {
        return std::unexpected(kLinkLoop + decode_utf8_lossy(from));
      }
    }
    bounds.folders.push_back(std::move(canonical));
    auto copied = copy_tree(from, to, bounds);
    bounds.folders.pop_back();
    if (!copied) return copied;
  }
  return {};
}
}  // namespace

std::expected<void, std::string> copy_dir_recursive(const std::string& source,
                                                    const std::string& dest) {
  std::error_code error;
  CopyBounds bounds;
  std::string top = fs::canonical(source, error).string();
  if (error) top.clear();
  bounds.dest = fs::weakly_canonical(fs::absolute(dest, error), error).string();
  if (error) bounds.dest.clear();
  // Checked before anything is created: such a copy would feed on its own output.
  if (within(top, bounds.dest)) return std::unexpected(kDestInsideSource);
  bounds.folders.push_back(std::move(top));
  return copy_tree(source, dest, bounds);
}

std::expected<void, std::string> copy_item(const std::string& source_path,
                                           const std::string& dest_path) {
  std::error_code error;
  const auto status = fs::status(source_path, error);
  if (error || !fs::exists(status)) return std::unexpected("源路径不存在");
  if (fs::is_directory(status)) return copy_dir_recursive(source_path, dest_path);
  return copy_one_file(source_path, dest_path);
}
}  // namespace wh
