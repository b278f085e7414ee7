/*
 * Lists one open folder through a directory stream: next yields entries until the end, and
 * is_folder and identity query through that same handle's descriptor, so lookups stay relative to
 * this folder whatever path reached it.
 */
#include "platform/folder_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace wh {
std::expected<FolderReader, std::string> FolderReader::open(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::unexpected(last_os_error_text());
  return FolderReader(dir);
}

std::expected<std::optional<FolderEntry>, std::string> FolderReader::next() {
  for (;;) {
    // readdir gives null both at the end and on failure; only a cleared errno tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir_.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(last_os_error_text());
      return std::nullopt;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    return FolderEntry{name, entry->d_type};
  }
}

bool FolderReader::is_folder(const FolderEntry& entry) const {
  if (entry.type == DT_DIR) return true;
  // Other listed kinds are settled by the listing alone; links and unknown kinds need fstatat,
  // which follows links.
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  // The name view ends at the entry's terminating NUL, so it can be passed on as is.
  struct stat info;
  if (::fstatat(::dirfd(dir_.get()), entry.name.data(), &info, 0) != 0) return false;
  return S_ISDIR(info.st_mode);
}

std::optional<FolderIdentity> FolderReader::identity() const {
  struct stat info;
  if (::fstat(::dirfd(dir_.get()), &info) != 0) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}
}  // namespace wh
