#pragma once
// posix_spawn's file actions and attributes, shared by every way this program starts a child.
#include <spawn.h>

namespace wh {
// Both objects, destroyed on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The child starts with no blocked signals and SIGPIPE at its default, whatever this process
// uses; with `own_process_group` it leads a new process group.
void start_with_default_signals(SpawnSetup& setup, bool own_process_group);
}  // namespace wh
