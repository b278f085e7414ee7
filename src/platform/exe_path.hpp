#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace wh {
// Path of the running executable, or the system's error text.
std::expected<std::filesystem::path, std::string> current_exe_path();
}  // namespace wh
