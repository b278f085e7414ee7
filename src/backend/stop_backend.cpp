/*
 * Stopping and status both work on the stored child under BACKEND_PROCESS's lock. A child seen
 * ended is forgotten, so the next start spawns afresh.
 */
#include "backend/supervision.hpp"

#include "platform/app_log.hpp"

namespace wh {

// Succeeds when nothing is stored as well; only a lock failure is an error.
std::expected<void, std::string> stop_backend() {
  auto stopped = BACKEND_PROCESS.with([](std::optional<ChildProcess>& stored) {
    if (end_stored_child(stored)) app_log("[wrenhaven] Backend process stopped");
  });
  if (!stopped) return std::unexpected(lock_error_message(stopped.error()));
  return {};
}

std::expected<bool, std::string> backend_status() {
  auto status = BACKEND_PROCESS.with(
      [](std::optional<ChildProcess>& stored) -> std::expected<bool, std::string> {
        if (!stored) return false;
        auto ended = stored->try_wait();
        // The slot is kept when its status cannot be read.
        if (!ended) return std::unexpected("检查进程状态失败: " + ended.error());
        if (!*ended) return true;
        stored.reset();
        return false;
      });
  if (!status) return std::unexpected(lock_error_message(status.error()));
  return *status;
}

}  // namespace wh
