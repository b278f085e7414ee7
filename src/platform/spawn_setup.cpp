/*
 * Sets a SpawnSetup's attributes so a spawned child has no blocked signals, SIGPIPE at its default
 * action and, when asked, a process group of its own.
 */
#include "platform/spawn_setup.hpp"

#include <csignal>

namespace wh {
void start_with_default_signals(SpawnSetup& setup, bool own_process_group) {
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&setup.attributes, flags);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  // Group zero means the child's own pid, and it applies only when POSIX_SPAWN_SETPGROUP is among
  // the flags.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
}
}  // namespace wh
