/*
 * Picks how to start the back end and builds its command line. discover_launcher tries a wrenhaven
 * command on the search path first, then the candidates in the profile's .wrenhaven/bin, and
 * otherwise falls back to a bare JAR name, logging each find. launch_command turns that choice
 * into a program and arguments ending in serve and the port. A JAR runs under java from the search
 * path, a .ps1 under pwsh or powershell, and anything else is run directly.
 */
#include "backend/launcher.hpp"

#include <cctype>
#include <cerrno>
#include <system_error>

#include "platform/app_log.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
// Existence is a metadata query: anything that cannot be examined counts as missing.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

std::string text_of(const std::filesystem::path& path) {
  return decode_utf8_lossy(path.native());
}

bool is_powershell_script(const std::filesystem::path& path) {
  auto extension = path.extension().string();
  // Lower-cased byte by byte, so .PS1 and .Ps1 match as well.
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ps1";
}

std::expected<std::filesystem::path, std::string> program_on_path(std::string_view name,
                                                                  std::string_view search_path) {
  if (auto found = find_in_path(name, search_path)) return *found;
  // A java missing from the search path is reported with the system text for ENOENT.
  return std::unexpected(os_error_text(ENOENT));
}
}  // namespace

BackendLauncher discover_launcher(std::string_view search_path,
                                  const std::optional<std::string>& profile_folder) {
  if (auto command = find_in_path("wrenhaven", search_path)) {
    app_log("[wrenhaven] Found wrenhaven command: " + text_of(*command));
    return {LauncherKind::Script, *command};
  }
  if (profile_folder) {
    const auto bin = std::filesystem::path(*profile_folder) / ".wrenhaven" / "bin";
    struct Candidate {
      const char* file;
      const char* label;
      LauncherKind kind;
    };
    // The first existing candidate wins, so a .bat shadows a .ps1 and both shadow the JAR.
    static constexpr Candidate kCandidates[] = {
        {"wrenhaven.bat", "wrenhaven.bat", LauncherKind::Script},
        {"wrenhaven.ps1", "wrenhaven.ps1", LauncherKind::Script},
        {"wrenhaven-cli.jar", "JAR", LauncherKind::Jar},
    };
    for (const auto& candidate : kCandidates) {
      const auto path = bin / candidate.file;
      if (!entry_exists(path)) continue;
      app_log(std::string("[wrenhaven] Found ") + candidate.label + ": " + text_of(path));
      return {candidate.kind, path};
    }
  }
  app_log("[wrenhaven] No wrenhaven command or JAR found");
  // The fallback path is relative, so it resolves against the current working folder. Its kind is
  // Jar, so launch_command still needs java.
  return {LauncherKind::Jar, "wrenhaven-cli.jar"};
}

std::expected<LaunchCommand, std::string> launch_command(const BackendLauncher& launcher,
                                                         const std::string& port_text,
                                                         std::string_view search_path) {
  const auto path_text = launcher.path.string();
  if (launcher.kind == LauncherKind::Jar) {
    auto java = program_on_path("java", search_path);
    if (!java) return std::unexpected(java.error());
    return LaunchCommand{
        *java,
        {"-Dfile.encoding=UTF-8", "-Dstdout.encoding=UTF-8", "-Dstderr.encoding=UTF-8",
         "-Dstdin.encoding=UTF-8", "-jar", path_text, "serve", port_text}};
  }
  // When neither pwsh nor powershell is found, the script falls through to being run directly.
  if (is_powershell_script(launcher.path)) {
    for (const char* shell : {"pwsh", "powershell"}) {
      if (auto found = find_in_path(shell, search_path)) {
        return LaunchCommand{
            *found, {"-ExecutionPolicy", "Bypass", "-File", path_text, "serve", port_text}};
      }
    }
  }
  // Any other script or command carries its own interpreter line.
  return LaunchCommand{launcher.path, {"serve", port_text}};
}

}  // namespace wh
