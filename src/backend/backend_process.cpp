/*
 * Holds the shell's single back-end child in a guarded optional. Helpers end that child, gather
 * the executable path, profile folder and PATH for a launch, and turn lock or spawn failures into
 * messages. Spawn failures also go to the app log.
 */
#include <cstdlib>
#include <utility>

#include "backend/supervision.hpp"
#include "platform/app_log.hpp"
#include "platform/exe_path.hpp"
#include "platform/profile_dir.hpp"

namespace wh {

Guarded<std::optional<ChildProcess>> BACKEND_PROCESS;

bool end_stored_child(std::optional<ChildProcess>& stored) {
  // Exchange empties the slot before killing, so a second call finds nothing and returns false.
  auto child = std::exchange(stored, std::nullopt);
  if (!child) return false;
  (void)child->kill();
  (void)child->wait();
  return true;
}

BackendEnv current_backend_env() {
  const char* path = std::getenv("PATH");
  return BackendEnv{current_exe_path(), profile_folder(), path ? path : ""};
}

std::string lock_error_message(const LockError& error) {
  return lock_error_text(error);
}

std::string spawn_error_message(std::string_view system_error) {
  std::string message = "启动后端进程失败: ";
  message += system_error;
  app_log("[wrenhaven] ERROR: " + message);
  return message;
}

}  // namespace wh
