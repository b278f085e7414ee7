#include "platform/run_capture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string_view>

#include "platform/exec_lists.hpp"
#include "platform/os_error.hpp"
#include "platform/process.hpp"
#include "platform/spawn_setup.hpp"
#include "platform/unique_fd.hpp"

namespace wh {
namespace {
struct Pipe {
  UniqueFd read, write;
};

std::expected<Pipe, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

using Clock = std::chrono::steady_clock;

struct DrainLimits {
  std::chrono::milliseconds silence{0};  // zero: none
  std::stop_token stop;
  std::optional<Clock::time_point> until;
  // When set, its end ends the wait too: a helper it left behind (an ssh connection kept for
  // reuse) may hold the outputs open for long.
  pid_t child = -1;
};

bool has_exited(pid_t child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// How long poll may sleep before a limit is due; -1 without limits.
int poll_timeout(const DrainLimits& limits, Clock::time_point last_output) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  std::optional<milliseconds> wait;
  const auto now = Clock::now();
  auto sooner = [&](milliseconds left) {
    left = std::max(left, milliseconds(0));
    if (!wait || left < *wait) wait = left;
  };
  if (limits.silence.count() > 0)
    sooner(duration_cast<milliseconds>(last_output + limits.silence - now) + milliseconds(1));
  if (limits.until) sooner(duration_cast<milliseconds>(*limits.until - now) + milliseconds(1));
  // A stop is looked for a few times a second.
  if (limits.stop.stop_possible()) sooner(milliseconds(50));
  if (limits.child > 0) sooner(milliseconds(100));
  return wait ? static_cast<int>(wait->count()) : -1;
}

// Reads both pipes until each reports its end (nothing returned) or a limit is reached (its
// reason returned, the pipes left open); polling both keeps a child that fills one pipe while
// we wait on the other from blocking forever.
std::optional<RunEnd> drain(UniqueFd& out_fd, UniqueFd& err_fd, std::string& out, std::string& err,
                            const DrainLimits& limits = {}) {
  char buffer[65536];
  auto last_output = Clock::now();
  bool child_gone = false;
  while (out_fd || err_fd) {
    if (limits.stop.stop_requested()) return RunEnd::stopped;
    const auto now = Clock::now();
    if (limits.silence.count() > 0 && now - last_output >= limits.silence) return RunEnd::silent;
    if (limits.until && now >= *limits.until) return RunEnd::silent;
    pollfd fds[2];
    nfds_t count = 0;
    UniqueFd* owners[2];
    std::string* sinks[2];
    if (out_fd)
      fds[count] = {out_fd.get(), POLLIN, 0}, owners[count] = &out_fd, sinks[count++] = &out;
    if (err_fd)
      fds[count] = {err_fd.get(), POLLIN, 0}, owners[count] = &err_fd, sinks[count++] = &err;
    // Once the child has gone, only what is already written is read.
    const int ready = ::poll(fds, count, child_gone ? 0 : poll_timeout(limits, last_output));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0 && child_gone) break;
    if (limits.child > 0 && !child_gone) child_gone = has_exited(limits.child);
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const auto n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        last_output = Clock::now();
      } else if (n == 0 || errno != EINTR) {
        owners[i]->reset();
      }
    }
  }
  // Closing what is left lets a child still writing see a broken pipe instead of hanging.
  out_fd.reset();
  err_fd.reset();
  return std::nullopt;
}

// Asks the whole group to end, waits a little for it to let go of the outputs, then kills
// what is left. The leader is not reaped yet, so its group id cannot have been reused.
void end_group(pid_t group, UniqueFd& out_fd, UniqueFd& err_fd, std::string& out,
               std::string& err) {
  using namespace std::chrono_literals;
  (void)signal_child(group, true, SIGTERM);
  drain(out_fd, err_fd, out, err, {.until = Clock::now() + 2s});
  (void)signal_child(group, true, SIGKILL);
  out_fd.reset();
  err_fd.reset();
}

}  // namespace

std::expected<CapturedRun, std::string> run_capture(const std::string& program,
                                                    const std::vector<std::string>& args,
                                                    const std::string& folder,
                                                    const std::vector<std::string>& env_set,
                                                    const RunWatch& watch) {
  auto out_pipe = make_pipe();
  if (!out_pipe) return std::unexpected(os_error_text(out_pipe.error()));
  auto err_pipe = make_pipe();
  if (!err_pipe) return std::unexpected(os_error_text(err_pipe.error()));

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out_pipe->write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err_pipe->write.get(), STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  start_with_default_signals(setup, watch.active());

  auto argv_text = argument_list(program, args);
  auto argv = exec_pointers(argv_text);
  auto env_text = environment_with(env_set);
  auto env = exec_pointers(env_text);
  pid_t pid = 0;
  const int started = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                     argv.data(), env.data());
  out_pipe->write.reset();
  err_pipe->write.reset();
  if (started != 0) return std::unexpected(os_error_text(started));

  CapturedRun run;
  auto& out_fd = out_pipe->read;
  auto& err_fd = err_pipe->read;
  const DrainLimits limits{watch.silence, watch.stop, {}, watch.active() ? pid : -1};
  if (auto cut = drain(out_fd, err_fd, run.out, run.err, limits)) {
    run.end = *cut;
    end_group(pid, out_fd, err_fd, run.out, run.err);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(last_os_error_text());
  }
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
    run.success = run.exit_code == 0 && run.end == RunEnd::exited;
  }
  return run;
}
}  // namespace wh
