#pragma once
// Where the back end's command-line tool is and the command line that starts it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wh {

// A script or command started with "serve" and the port, or the archive started through java.
enum class LauncherKind { Script, Jar };
struct BackendLauncher {
  LauncherKind kind;
  std::filesystem::path path;
};

// First hit wins: `wrenhaven` on the search path, then in the profile's .wrenhaven/bin the
// files wrenhaven.bat, wrenhaven.ps1 and wrenhaven-cli.jar, else the relative
// wrenhaven-cli.jar. Each outcome is logged.
BackendLauncher discover_launcher(std::string_view search_path,
                                  const std::optional<std::string>& profile_folder);

struct LaunchCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
};

// The program and its arguments. A program that is not on the search path is the system's
// "not found" error text.
std::expected<LaunchCommand, std::string> launch_command(const BackendLauncher& launcher,
                                                         const std::string& port_text,
                                                         std::string_view search_path);
}  // namespace wh
