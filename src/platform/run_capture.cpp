#include "platform/run_capture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "platform/os_error.hpp"
#include "platform/unique_fd.hpp"

extern char** environ;

namespace wh {
namespace {
// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

struct Pipe {
  UniqueFd read, write;
};

std::expected<Pipe, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Reads both pipes until each reports its end; polling both keeps a child that fills one
// pipe while we wait on the other from blocking forever.
void drain(UniqueFd& out_fd, UniqueFd& err_fd, std::string& out, std::string& err) {
  char buffer[65536];
  while (out_fd || err_fd) {
    pollfd fds[2];
    nfds_t count = 0;
    UniqueFd* owners[2];
    std::string* sinks[2];
    if (out_fd)
      fds[count] = {out_fd.get(), POLLIN, 0}, owners[count] = &out_fd, sinks[count++] = &out;
    if (err_fd)
      fds[count] = {err_fd.get(), POLLIN, 0}, owners[count] = &err_fd, sinks[count++] = &err;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const auto n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        owners[i]->reset();
      }
    }
  }
  // Closing what is left lets a child still writing see a broken pipe instead of hanging.
  out_fd.reset();
  err_fd.reset();
}

std::string_view env_name(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// The inherited environment with the entries of `env_set` in place of same-named ones.
std::vector<char*> child_environment(const std::vector<std::string>& env_set) {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const auto name = env_name(*entry);
    bool replaced = false;
    for (const auto& set : env_set) replaced = replaced || env_name(set) == name;
    if (!replaced) env.push_back(*entry);
  }
  for (const auto& set : env_set) env.push_back(const_cast<char*>(set.c_str()));
  env.push_back(nullptr);
  return env;
}
}  // namespace

std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::string& folder,
                                                    const std::vector<std::string>& env_set) {
  auto out_pipe = make_pipe();
  if (!out_pipe) return std::unexpected(os_error_text(out_pipe.error()));
  auto err_pipe = make_pipe();
  if (!err_pipe) return std::unexpected(os_error_text(err_pipe.error()));

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out_pipe->write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err_pipe->write.get(), STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  // The child starts with no blocked signals and SIGPIPE at its default, whatever we use.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  auto env = child_environment(env_set);
  pid_t pid = 0;
  const int started =
      ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), env.data());
  out_pipe->write.reset();
  err_pipe->write.reset();
  if (started != 0) return std::unexpected(os_error_text(started));

  CapturedRun run;
  drain(out_pipe->read, err_pipe->read, run.out, run.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
    run.success = run.exit_code == 0;
  }
  return run;
}
}  // namespace wh
