#pragma once
// Copying files and folder trees.
#include <expected>
#include <string>

namespace wh {
// A folder (links followed) is copied as a tree, anything else as one file with its
// attributes; existing files at the destination are replaced.
std::expected<void, std::string> copy_item(const std::string& source_path,
                                           const std::string& dest_path);

// Copies the folder's tree into dest, merging with what is there. The first error ends the
// copy and what was copied before it stays. A destination inside the source, or a link that
// leads back into a folder being copied, is refused rather than copied without end.
std::expected<void, std::string> copy_dir_recursive(const std::string& source,
                                                    const std::string& dest);
}  // namespace wh
