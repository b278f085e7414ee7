/*
 * Starts the back end child or reuses one. A stored child that still runs wins; otherwise the port
 * is probed, and only a free port leads to finding the launcher, opening server.log and spawning.
 * The spawned child is kept in BACKEND_PROCESS, where status and stop read it. A port already
 * answered by our back end yields 0 and stores nothing.
 */
#include <fcntl.h>

#include <system_error>

#include "backend/launcher.hpp"
#include "backend/port_check.hpp"
#include "backend/supervision.hpp"
#include "platform/app_log.hpp"
#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"
#include "platform/utf8.hpp"

namespace wh {
namespace {
std::string text_of(const std::filesystem::path& path) {
  return decode_utf8_lossy(path.native());
}

// A stored child that still runs is reused; an ended one is forgotten.
std::expected<std::optional<std::uint32_t>, std::string> reuse_stored_child() {
  auto reused = BACKEND_PROCESS.with([](std::optional<ChildProcess>& stored) {
    std::optional<std::uint32_t> pid;
    if (!stored) return pid;
    auto ended = stored->try_wait();
    // ended holds whether the child has exited, so a readable false means it still runs.
    if (ended && !*ended) {
      app_log("[wrenhaven] Backend already running, reusing PID " + std::to_string(stored->id()));
      pid = stored->id();
      return pid;
    }
    // A status that cannot be read is treated like an ended child: the slot is emptied and the
    // caller goes on to spawn a new one.
    if (!ended) {
      app_log("[wrenhaven] Failed to check process status: " + ended.error() + ", restarting...");
    }
    stored.reset();
    return pid;
  });
  if (!reused) return std::unexpected(lock_error_message(reused.error()));
  return *reused;
}

// Precedence is a non-empty workspace path, then the profile folder, then the current folder. For
// example, an empty workspace with profile folder /home/u gives /home/u.
std::filesystem::path working_folder(const BackendEnv& env, std::string_view workspace_path) {
  if (!workspace_path.empty()) return std::filesystem::path(workspace_path);
  if (env.profile_folder) return *env.profile_folder;
  return ".";
}
}  // namespace

std::expected<std::uint32_t, std::string> start_backend_in(const BackendEnv& env,
                                                           std::string_view workspace_path,
                                                           std::uint16_t port) {
  // 1. Reuse.
  auto reused = reuse_stored_child();
  if (!reused) return std::unexpected(reused.error());
  if (*reused) return **reused;

  // 2. Port check.
  const auto port_text = std::to_string(port);
  switch (check_port(port)) {
    case PortState::Free:
      break;
    case PortState::OurBackend:
      app_log("[wrenhaven] Port " + port_text + " already occupied by wrenhaven backend, reusing");
      // 0 stands for a back end this process did not start. Nothing is stored, so stop_backend
      // leaves that back end running.
      return 0;
    case PortState::Busy: {
      const std::string message =
          "端口 " + port_text + " 已被其他程序占用，请先关闭占用该端口的程序";
      app_log("[wrenhaven] ERROR: " + message);
      return std::unexpected(message);
    }
  }

  // 3. Discovery; 4. and 5. port text and working folder.
  auto launcher = discover_launcher(env.search_path, env.profile_folder);
  const auto folder = working_folder(env, workspace_path);

  // 6. Log file, created or emptied before anything else can fail.
  std::filesystem::path log_path;
  // When the executable's path is known, the log goes beside it. Only when that path is
  // unavailable does the log go under the working folder's .wrenhaven.
  if (env.exe_path) {
    if (!env.exe_path->has_parent_path()) return std::unexpected(std::string("无法获取应用目录"));
    log_path = env.exe_path->parent_path() / "server.log";
  } else {
    log_path = folder / ".wrenhaven" / "server.log";
  }
  // O_TRUNC empties a previous run's log once, at open, and O_APPEND then keeps each write at the
  // end of the file.
  UniqueFd log_out(
      ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
  if (!log_out) return std::unexpected("创建日志文件失败: " + last_os_error_text());
  // A second descriptor on the same open file, so both outputs share one file offset and append
  // into one log.
  UniqueFd log_err(::fcntl(log_out.get(), F_DUPFD_CLOEXEC, 0));
  if (!log_err) return std::unexpected("复制文件句柄失败: " + last_os_error_text());

  // 7. Command line.
  if (launcher.kind == LauncherKind::Script) {
    app_log("[wrenhaven] Starting: " + text_of(launcher.path) + " serve " + port_text);
  } else {
    std::error_code error;
    // The relative wrenhaven-cli.jar is discovery's last fallback and is chosen without an
    // existence check, so a missing archive is reported here rather than as a spawn failure.
    if (!std::filesystem::exists(launcher.path, error) || error) {
      const std::string message = "未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI";
      app_log("[wrenhaven] ERROR: " + message);
      return std::unexpected(message);
    }
    // The archive was found against this process's folder; java runs in another one.
    launcher.path = std::filesystem::absolute(launcher.path, error);
    app_log("[wrenhaven] Starting: java -jar " + text_of(launcher.path) + " serve " + port_text);
  }

  // 8. Launch, in a process group of its own so that stopping it ends what it started.
  auto command = launch_command(launcher, port_text, env.search_path);
  // A script that is not on the search path fails here, with the system's not-found text.
  if (!command) return std::unexpected(spawn_error_message(command.error()));
  auto child = spawn_process(
      ProcessSpec{command->program, command->args, folder, log_out.get(), log_err.get(), true});
  if (!child) return std::unexpected(spawn_error_message(child.error()));
  const auto pid = child->id();
  app_log("[wrenhaven] Backend started, PID=" + std::to_string(pid));

  // 9. Store.
  auto stored =
      BACKEND_PROCESS.with([&](std::optional<ChildProcess>& slot) { slot = std::move(*child); });
  if (!stored) return std::unexpected(lock_error_message(stored.error()));
  return pid;
}

std::expected<std::uint32_t, std::string> start_backend(std::string_view workspace_path,
                                                        std::uint16_t port) {
  return start_backend_in(current_backend_env(), workspace_path, port);
}

}  // namespace wh
