#pragma once
// Runs the file commands by name the way the bridge does, and makes small trees on disk.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/command_call.hpp"
#include "support/temp_dir.hpp"
#include "workspace/commands.hpp"

namespace wh::test {
inline CommandResult run_file_command(std::string_view name, const Json& args) {
  static const std::vector<CommandEntry> commands = file_commands();
  return call_command(commands, name, args);
}

// Creates folders (names ending in "/") and files (empty) below root, in the order given.
inline void make_entries(const std::filesystem::path& root, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (name.ends_with('/')) {
      std::filesystem::create_directories(root / name);
    } else {
      write_file(root / name, "");
    }
  }
}

// Every name below root with its bytes ("/" for a folder), to show that nothing changed.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto name = std::filesystem::relative(entry.path(), root).string();
    entries[name] = entry.is_directory() ? "/" : read_file(entry.path());
  }
  return entries;
}

// Permission bits do not stop root, so tests of unreadable folders only run for other users.
inline bool running_as_root() {
  return ::geteuid() == 0;
}
}  // namespace wh::test
