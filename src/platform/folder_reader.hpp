#pragma once
// Reads one folder's entries straight from the system, without a stat call per entry.
#include <dirent.h>
#include <sys/types.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wh {
struct FolderEntry {
  std::string_view name;  // the raw bytes of the name; valid until the next read
  unsigned char type;     // the listing's own idea of the kind (DT_*)

  // Listed as a folder itself, not as a link or an entry of unknown kind.
  bool listed_as_folder() const { return type == DT_DIR; }
};

// Which folder this is on the system, whatever path led to it.
struct FolderIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderIdentity&) const = default;
};

class FolderReader {
 public:
  // Opens the folder; the error is the system's text.
  static std::expected<FolderReader, std::string> open(const std::string& path);

  // The next entry other than "." and "..", nothing at the end, or the system's text.
  std::expected<std::optional<FolderEntry>, std::string> next();

  // Whether the entry is a folder with links followed; an entry whose metadata cannot be
  // read (a dangling link) is not one. Only links and unknown kinds cost a stat call.
  bool is_folder(const FolderEntry& entry) const;

  // The open folder's device and inode; nothing when the system cannot tell.
  std::optional<FolderIdentity> identity() const;

 private:
  struct Closer {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  explicit FolderReader(DIR* dir) : dir_(dir) {}
  std::unique_ptr<DIR, Closer> dir_;
};
}  // namespace wh
