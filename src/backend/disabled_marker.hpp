#pragma once
// Switching an agent or skill on and off through the empty marker file .disabled in its folder.
#include <expected>
#include <filesystem>
#include <string>

namespace wh {
// enabled: removes the marker (a missing one is fine); disabled: writes it empty. The folder
// itself is not checked: the marker goes wherever the path points.
std::expected<void, std::string> toggle_disabled_marker(const std::filesystem::path& folder,
                                                        bool enabled);
}  // namespace wh
