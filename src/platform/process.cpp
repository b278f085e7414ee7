/*
 * Starts programs with posix_spawn and tracks them through ChildProcess. try_wait and wait reap
 * the child once and cache its status, so later calls and kill never touch a pid that may have
 * been reused. signal_child reaches either the single child or its whole process group.
 * find_in_path resolves a bare name by testing each search entry with is_executable_file.
 */
#include "platform/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/exec_lists.hpp"
#include "platform/os_error.hpp"
#include "platform/spawn_setup.hpp"

extern char** environ;

namespace wh {
namespace {
// Folds a raw wait status into one number: the exit code, or 128 plus the signal, so SIGKILL (9)
// gives 137.
int status_code(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return raw;
}
}  // namespace

// The moved-from object is left with pid -1 and no status, so its kill does nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      group_leader_(other.group_leader_),
      status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    pid_ = std::exchange(other.pid_, -1);
    group_leader_ = other.group_leader_;
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

std::expected<std::optional<int>, std::string> ChildProcess::try_wait() {
  // A reaped child's status is answered from the cache; waiting on its pid again could reach
  // another process.
  if (status_) return status_;
  int raw = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &raw, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return std::unexpected(last_os_error_text());
  if (done == 0) return std::nullopt;
  status_ = status_code(raw);
  return status_;
}

std::expected<int, std::string> ChildProcess::wait() {
  if (status_) return *status_;
  int raw = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &raw, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return std::unexpected(last_os_error_text());
  status_ = status_code(raw);
  return *status_;
}

std::expected<void, std::string> ChildProcess::kill() {
  // Once reaped, the id may already belong to another process.
  if (status_ || pid_ <= 0) return {};
  return signal_child(pid_, group_leader_, SIGKILL);
}

std::expected<void, std::string> signal_child(pid_t pid, bool whole_group, int signal) {
  // An unreaped leader keeps its group id alive, so the group can still be reached.
  if (::kill(whole_group ? -pid : pid, signal) < 0 && errno != ESRCH) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

std::expected<ChildProcess, std::string> spawn_process(const ProcessSpec& spec) {
  // The child changes folder before exec, so a relative program must be fixed here.
  std::error_code error;
  const auto program = std::filesystem::absolute(spec.program, error);
  if (error) return std::unexpected(os_error_text(error.value()));

  SpawnSetup setup;
  int code = 0;
  // The dup2 actions come before closefrom, so descriptors at 3 or above are duplicated onto 1 and
  // 2 before being closed.
  if (spec.stdout_fd >= 0) {
    code = posix_spawn_file_actions_adddup2(&setup.actions, spec.stdout_fd, STDOUT_FILENO);
  }
  if (code == 0 && spec.stderr_fd >= 0) {
    code = posix_spawn_file_actions_adddup2(&setup.actions, spec.stderr_fd, STDERR_FILENO);
  }
  // Nothing else of this process leaks into the child, whatever its close-on-exec flags.
  if (code == 0) code = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (code == 0 && !spec.working_folder.empty()) {
    code = posix_spawn_file_actions_addchdir_np(&setup.actions, spec.working_folder.c_str());
  }
  if (code != 0) return std::unexpected(os_error_text(code));

  start_with_default_signals(setup, spec.own_process_group);

  // argv[0] is the program as given, not the absolute path that posix_spawn runs.
  auto argv_text = argument_list(spec.program.string(), spec.args);
  auto argv = exec_pointers(argv_text);

  pid_t pid = -1;
  code =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (code != 0) return std::unexpected(os_error_text(code));
  return ChildProcess(pid, spec.own_process_group);
}

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links, so a link to an executable regular file also counts.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> find_in_path(std::string_view name,
                                                  std::string_view search_path) {
  while (true) {
    // Walks entries left to right: for "/usr/bin::/bin" it tries /usr/bin, skips the empty entry,
    // then tries /bin, stopping at the first hit.
    const auto colon = search_path.find(':');
    const auto entry = search_path.substr(0, colon);
    if (!entry.empty()) {
      auto candidate = std::filesystem::path(entry) / name;
      if (is_executable_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

}  // namespace wh
