#include "platform/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/os_error.hpp"

extern char** environ;

namespace wh {
namespace {
int status_code(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return raw;
}

// posix_spawn's file actions and attributes, destroyed on every path.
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
}  // namespace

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
  // An unreaped leader keeps its group id alive, so the group can still be reached.
  if (::kill(group_leader_ ? -pid_ : pid_, SIGKILL) < 0 && errno != ESRCH) {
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

  // The child starts with no blocked signals and SIGPIPE at its default, whatever the
  // shell's own settings are.
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (spec.own_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&setup.attributes, flags);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setpgroup(&setup.attributes, 0);

  std::vector<std::string> argv_text;
  argv_text.reserve(spec.args.size() + 1);
  argv_text.push_back(spec.program.string());
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  code =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (code != 0) return std::unexpected(os_error_text(code));
  return ChildProcess(pid, spec.own_process_group);
}

std::optional<std::filesystem::path> find_in_path(std::string_view name,
                                                  std::string_view search_path) {
  while (true) {
    const auto colon = search_path.find(':');
    const auto entry = search_path.substr(0, colon);
    if (!entry.empty()) {
      auto candidate = std::filesystem::path(entry) / name;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

}  // namespace wh
