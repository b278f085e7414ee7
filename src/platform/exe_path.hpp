#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace wh {
// Path of the running executable, or the system's error text.
std::expected<std::filesystem::path, std::string> current_exe_path();
// The folder that holds the executable at `exe`, or the error that says why there is none.
std::expected<std::filesystem::path, std::string> exe_folder(
    const std::expected<std::filesystem::path, std::string>& exe);
}  // namespace wh
